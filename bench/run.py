#!/usr/bin/env python3
"""What one lsnet report costs on a container host, against iproute2.

    bench/run.py [--runs R] [--rounds P] [--lsnet PATH] [--no-strace] N [N...]
    bench/run.py --visits V --limit C_SOURCE [--before PATH] [--visits-only] N [N...]

For each N, inside private mount and network namespaces (a fresh tmpfs on
/run and on /run/netns, so the host's network and its named namespaces are
neither seen nor touched, and everything goes away with the namespaces), it
builds a host of N containers (bench/fixture.sh) and measures, with the
output going to a file:

  - lsnet (build/release/lsnet, brought up to date first, unless --lsnet),
    bench/pipeline.sh, the same facts gathered with ip and a shell loop, and
    bench/pipeline_fast.sh, the quickest such pipeline (one `ip -j -batch`
    per namespace, one jq for the matching), taking turns: wall time, user and system CPU (medians of R runs, after
    one warm-up round) and peak resident set size (the largest of the runs),
    through bench/measure.cpp;
  - lsnet against bench/floor.cpp, a program that makes exactly the system
    calls of lsnet's query pattern and nothing else: P paired rounds (default
    15), the two taking turns and the one to go first changing every round,
    giving the median of the per-round ratios of their wall times and the
    spread of those ratios;
  - with --visits V and --limit C_SOURCE (a C program of the query pattern,
    built with gcc -O2): V rounds in which lsnet, the binary of --before if
    given (say, a build of an earlier commit) and that program take turns,
    the order turning every round, giving for each its user CPU per
    namespace visit (the mean user time of its runs over the namespaces the
    partner search enters, ± the standard error of that mean; the kernel
    counts user time by its timer tick, so single runs are coarse) and the
    median of the per-round ratios of its wall time to the C program's;
    --visits-only leaves out everything else;
  - the system calls of one run of lsnet by kind (strace -c -f), and of one
    run of each in all (perf stat, when perf is there);
  - the system calls that lsnet's fixed query pattern makes on this very
    host: every exchange is socket (non-blocking: no time-out to set), bind,
    sendto, getsockname, its receives and close; every namespace entered is
    openat, setns, close and the setns back; every partner found costs one
    more exchange, the lookup of the start namespace's id there; every veth
    link reads the netns directory once (openat, getdents64 into a 64 KiB
    buffer, close); the start namespace's handle is one openat and one
    close. The receives are counted by asking the kernel the same questions
    from here and counting the datagrams, ended by the rules lsnet ends an
    answer by.

Prints one markdown table row per N, then per N the system calls of lsnet
by kind next to the pattern's. Needs root, util-linux, iproute2, strace
and g++; linux-perf for the totals.
"""
import argparse
import ctypes
import json
import math
import os
import shutil
import socket
import statistics
import struct
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
WORK = "/run/lsnet-bench"  # inside the private tmpfs: gone with the namespaces
NETNS_DIR = "/run/netns"

# rtnetlink numbers (linux/netlink.h, linux/rtnetlink.h, linux/if_link.h)
NLMSG_ERROR, NLMSG_DONE = 2, 3
NLM_F_REQUEST, NLM_F_MULTI, NLM_F_ACK, NLM_F_DUMP = 0x1, 0x2, 0x4, 0x300
RTM_GETLINK, RTM_GETADDR, RTM_GETROUTE = 18, 22, 26
IFLA_LINK, IFLA_LINKINFO, IFLA_EXT_MASK, IFLA_INFO_KIND = 5, 18, 29, 1
RTA_OIF, RTM_F_CLONED, RT_TABLE_MAIN = 4, 0x200, 254
RTEXT_FILTER_VF = 1
CLONE_NEWNET = 0x40000000
DIR_BUFFER = 65536  # what lsnet reads the netns directory with


# --- asking the kernel what lsnet asks, to count the datagrams -------------

def attributes(data, offset):
    """(type, value) of an rtattr list starting at offset."""
    out = []
    while offset + 4 <= len(data):
        length, kind = struct.unpack_from("=HH", data, offset)
        if length < 4 or offset + length > len(data):
            break
        out.append((kind & 0x3FFF, data[offset + 4:offset + length]))
        offset += (length + 3) & ~3
    return out


def exchange(msg_type, flags, body):
    """Sends one request on a socket of its own; gives the number of
    datagrams until the answer ends (NLMSG_DONE, NLMSG_ERROR or a data
    message without NLM_F_MULTI, as lsnet ends it) and the data payloads."""
    with socket.socket(socket.AF_NETLINK, socket.SOCK_RAW | socket.SOCK_CLOEXEC,
                       socket.NETLINK_ROUTE) as s:
        s.bind((0, 0))
        s.settimeout(10)
        s.sendto(struct.pack("=IHHII", 16 + len(body), msg_type, flags, 1, 0) + body, (0, 0))
        datagrams, payloads = 0, []
        while True:
            data = s.recv(65536)
            datagrams += 1
            offset = 0
            while offset + 16 <= len(data):
                length, kind, mflags, _, _ = struct.unpack_from("=IHHII", data, offset)
                if length < 16:
                    break
                if kind in (NLMSG_DONE, NLMSG_ERROR):
                    return datagrams, payloads
                payloads.append(data[offset + 16:offset + length])
                if not mflags & NLM_F_MULTI:
                    return datagrams, payloads
                offset += (length + 3) & ~3


def link_request_body(index):
    return struct.pack("=BBHiII", socket.AF_UNSPEC, 0, 0, index, 0, 0) + \
        struct.pack("=HHI", 8, IFLA_EXT_MASK, RTEXT_FILTER_VF)


def probe_namespace():
    """The datagram counts of every exchange lsnet makes for the namespace
    the thread is in, with what the counts depend on."""
    link_dgrams, links = exchange(RTM_GETLINK, NLM_F_REQUEST | NLM_F_DUMP, link_request_body(0))
    info = []
    for p in links:
        index = struct.unpack_from("=i", p, 4)[0]
        attrs = dict(attributes(p, 16))
        kind = dict(attributes(attrs.get(IFLA_LINKINFO, b""), 0)).get(IFLA_INFO_KIND, b"")
        parent = struct.unpack("=I", attrs[IFLA_LINK][:4])[0] if IFLA_LINK in attrs else 0
        info.append((index, kind == b"veth\0", parent))
    addr_dgrams, _ = exchange(RTM_GETADDR, NLM_F_REQUEST | NLM_F_DUMP,
                              struct.pack("=BBBBI", socket.AF_INET, 0, 0, 0, 0))
    route_dgrams, routes = exchange(RTM_GETROUTE, NLM_F_REQUEST | NLM_F_DUMP,
                                    struct.pack("=BBBBBBBBI", socket.AF_INET, 0, 0, 0, 0, 0, 0, 0, 0))
    lookup_dgrams = []
    for p in routes:
        family, _, _, _, table, _, _, _, rflags = struct.unpack_from("=BBBBBBBBI", p, 0)
        if family != socket.AF_INET or rflags & RTM_F_CLONED or table != RT_TABLE_MAIN:
            continue
        oif = dict(attributes(p, 12)).get(RTA_OIF)
        oif = struct.unpack("=I", oif[:4])[0] if oif else 0
        d, _ = exchange(RTM_GETLINK, NLM_F_REQUEST | NLM_F_ACK, link_request_body(oif))
        lookup_dgrams.append(d)
    return {"links": info, "link": link_dgrams, "addr": addr_dgrams, "route": route_dgrams,
            "lookups": lookup_dgrams}


def dirent_bytes(name):
    return (19 + len(name.encode()) + 1 + 7) & ~7  # struct linux_dirent64, 8-aligned


def query_pattern():
    """The system calls of lsnet's query pattern on this host, by kind."""
    libc = ctypes.CDLL(None, use_errno=True)
    origin = os.open("/proc/self/ns/net", os.O_RDONLY)
    host = probe_namespace()
    entries = sorted(os.listdir(NETNS_DIR))
    inside = []
    for name in entries:
        fd = os.open(os.path.join(NETNS_DIR, name), os.O_RDONLY)
        if libc.setns(fd, CLONE_NEWNET) != 0:
            raise OSError(ctypes.get_errno(), "setns " + name)
        inside.append(probe_namespace())
        os.close(fd)
        libc.setns(origin, CLONE_NEWNET)
    os.close(origin)

    exchanges = recvs = entered = 0

    def count(n_exchanges, n_dgrams):
        nonlocal exchanges, recvs
        exchanges += n_exchanges
        recvs += n_dgrams

    count(1, host["link"])
    count(len(host["links"]), len(host["links"]) * host["addr"])
    veths = [index for index, veth, _ in host["links"] if veth]
    for index in veths:
        for ns in inside:
            entered += 1
            count(1, ns["link"])
            remote = [l for l in ns["links"] if l[1] and l[2] == index]
            if remote:
                count(1, 1)  # the start namespace's id there: one RTM_NEWNSID
                count(1 + len(ns["links"]), (1 + len(ns["links"])) * ns["addr"])
                count(1, ns["route"])
                count(len(ns["lookups"]), sum(ns["lookups"]))
                break
    count(1, host["route"])
    count(len(host["lookups"]), sum(host["lookups"]))

    dir_bytes = dirent_bytes(".") + dirent_bytes("..") + sum(dirent_bytes(e) for e in entries)
    getdents = math.ceil(dir_bytes / DIR_BUFFER) + 1  # the last one reads the end
    v = len(veths)
    return {
        "socket": exchanges, "bind": exchanges,
        "sendto": exchanges, "getsockname": exchanges, "recvfrom": recvs,
        # sockets, entry handles, the directory, and the start namespace's handle
        "close": exchanges + entered + v + 1,
        "openat": entered + v + 1,
        "setns": 2 * entered,
        "getdents64": v * getdents,
    }, {"exchanges": exchanges, "entered": entered, "veths": v, "links": len(host["links"])}


# --- measuring --------------------------------------------------------------

def measure(tool, runs, out, commands):
    """Times each command runs + 1 times, taking turns so that a change in
    the machine's load falls on all of them alike; the first round warms the
    caches and is dropped. Each run's output is checked with its checker.
    Gives, per command, the medians of wall, user and sys and the largest
    peak RSS."""
    rows = {name: [] for name in commands}
    for round_ in range(runs + 1):
        for name, (argv, check) in commands.items():
            line = subprocess.run([tool, "1", out] + argv, check=True, capture_output=True,
                                  text=True).stdout
            wall, user, sys_, rss, status = map(float, line.split())
            if status != 0:
                raise SystemExit("%s exited with %d" % (argv, status))
            with open(out) as f:
                check(f.read())
            if round_ > 0:
                rows[name].append((wall, user, sys_, rss))
    return {name: {
        "wall": statistics.median(r[0] for r in got),
        "user": statistics.median(r[1] for r in got),
        "sys": statistics.median(r[2] for r in got),
        "rss_kib": max(int(r[3]) for r in got),
        "runs": len(got),
    } for name, got in rows.items()}


def paired(tool, rounds, out, first, second):
    """Wall times of two commands in rounds + 1 paired rounds (the first
    dropped), the order changing every round; gives the per-round ratios
    first / second."""
    ratios = []
    for round_ in range(rounds + 1):
        walls = {}
        order = [first, second] if round_ % 2 == 0 else [second, first]
        for name, argv in order:
            line = subprocess.run([tool, "1", out] + argv, check=True, capture_output=True,
                                  text=True).stdout
            walls[name] = float(line.split()[0])
        if round_ > 0:
            ratios.append(walls[first[0]] / walls[second[0]])
    return ratios


def partners(marker, expected):
    def check(text):
        found = text.count(marker)
        if found != expected:
            raise SystemExit("%d partners reported, expected %d" % (found, expected))
    return check


def syscalls(out, argv):
    """strace -c -f of one run: calls by kind."""
    summary = os.path.join(WORK, "strace.txt")
    with open(out, "wb") as f:
        subprocess.run(["strace", "-c", "-f", "-o", summary] + argv, stdout=f, check=True)
    calls = {}
    with open(summary) as f:
        for line in f:
            fields = line.split()
            # % time, seconds, usecs/call, calls, [errors], syscall
            if len(fields) >= 5 and fields[3].isdigit() and fields[-1] != "total":
                calls[fields[-1]] = int(fields[3])
    return calls


def phase(what, since):
    now = time.monotonic()
    print("  %s: %.1f s" % (what, now - since), file=sys.stderr)
    return now


def syscall_total(out, argv):
    """The number of system calls of one run, counted in the kernel by perf
    (strace -f would take an hour over thousands of ip processes); None
    without perf."""
    if shutil.which("perf") is None:
        return None
    counts = os.path.join(WORK, "perf.txt")
    with open(out, "wb") as f:
        subprocess.run(["perf", "stat", "-x", ",", "-o", counts, "-e", "raw_syscalls:sys_enter",
                        "--"] + argv, stdout=f, check=True)
    with open(counts) as f:
        for line in f:
            fields = line.split(",")
            if len(fields) > 2 and fields[2].startswith("raw_syscalls:sys_enter"):
                return int(fields[0]) if fields[0].isdigit() else None
    return None


def visit_rounds(tool, rounds, out, commands):
    """rounds + 1 rounds (the first dropped) of every command, the order
    turning every round and reversed every other turn; gives, per command,
    the (wall, user, sys) of each round."""
    got = {name: [] for name, _ in commands}
    for round_ in range(rounds + 1):
        k = round_ % len(commands)
        order = commands[k:] + commands[:k]
        if (round_ // len(commands)) % 2:
            order = order[::-1]
        for name, argv in order:
            line = subprocess.run([tool, "1", out] + argv, check=True, capture_output=True,
                                  text=True).stdout
            wall, user, sys_, _, status = map(float, line.split())
            if status != 0:
                raise SystemExit("%s exited with %d" % (argv, status))
            if round_ > 0:
                got[name].append((wall, user, sys_))
    return got


def inside(n, runs, rounds, lsnet, tool, floor, strace, visits=0, limit=None, before=None,
           visits_only=False):
    t = time.monotonic()
    subprocess.run(["mount", "-t", "tmpfs", "lsnet-bench-run", "/run"], check=True)
    os.mkdir(NETNS_DIR)
    subprocess.run(["mount", "-t", "tmpfs", "lsnet-bench-netns", NETNS_DIR], check=True)
    os.mkdir(WORK)
    subprocess.run(["bash", "-euo", "pipefail", "-c",
                    '. "$1/fixture.sh"; build_host "$2" "$3"', "build", HERE, str(n), WORK],
                   check=True)
    t = phase("N = %d: host built" % n, t)

    out = os.path.join(WORK, "out")
    lsnet_argv = [lsnet]
    pipeline_argv = ["sh", os.path.join(HERE, "pipeline.sh")]
    fast_argv = ["sh", os.path.join(HERE, "pipeline_fast.sh")]
    result = {"n": n}
    if visits and limit:
        commands = [("lsnet", lsnet_argv)] + [("before", [before])] * bool(before) + [("limit", [limit])]
        result["visit_rounds"] = visit_rounds(tool, visits, out, commands)
        t = phase("visits paired with the C program", t)
    if visits_only:
        result["pattern"], result["shape"] = query_pattern()
        phase("pattern counted", t)
        json.dump(result, sys.stdout)
        return
    result.update(measure(tool, runs, out, {
        "lsnet": (lsnet_argv, partners("Peer in namespace:", n)),
        "pipeline": (pipeline_argv, partners(" peer namespace ", n)),
        "fast": (fast_argv, partners(" peer namespace ", n)),
    }))
    t = phase("timed", t)
    if rounds:
        ratios = paired(tool, rounds, out, ("lsnet", lsnet_argv), ("floor", [floor]))
        result["floor_ratios"] = ratios
        t = phase("paired with the floor", t)
    result["lsnet_calls"] = syscalls(out, lsnet_argv) if strace else {}
    result["floor_calls"] = syscalls(out, [floor]) if strace else {}
    result["lsnet_perf_calls"] = syscall_total(out, lsnet_argv)
    result["pipeline_calls"] = syscall_total(out, pipeline_argv)
    result["fast_calls"] = syscall_total(out, fast_argv)
    t = phase("system calls counted", t)
    result["pattern"], result["shape"] = query_pattern()
    phase("pattern counted", t)
    json.dump(result, sys.stdout)


# --- the report -------------------------------------------------------------

def ms(seconds):
    return "%.0f ms" % (seconds * 1000) if seconds >= 0.1 else "%.1f ms" % (seconds * 1000)


def mib(kib):
    return "%.1f MiB" % (kib / 1024)


def lsnet_calls(r):
    """strace's total when it ran, else perf's; None without either."""
    return sum(r["lsnet_calls"].values()) if r["lsnet_calls"] else r["lsnet_perf_calls"]


def count(value):
    return "–" if value is None else str(value)


def table(results):
    rows = ["| N | lsnet wall | user | sys | user/wall | peak RSS | calls | pattern | extra "
            "| pipeline wall | user | sys | peak RSS | calls | pipeline ÷ lsnet "
            "| fast wall | user | sys | peak RSS | calls | fast ÷ lsnet |",
            "|" + "---|" * 21]
    for r in results:
        l, p, f = r["lsnet"], r["pipeline"], r["fast"]
        measured, pattern = lsnet_calls(r), sum(r["pattern"].values())
        rows.append("| %d | %s | %s | %s | %.1f %% | %s | %s | %d | %s | %s | %s | %s | %s | %s | %.2f "
                    "| %s | %s | %s | %s | %s | %.2f |" % (
            r["n"], ms(l["wall"]), ms(l["user"]), ms(l["sys"]), 100 * l["user"] / l["wall"],
            mib(l["rss_kib"]), count(measured), pattern,
            "–" if measured is None else "%+d" % (measured - pattern),
            ms(p["wall"]), ms(p["user"]), ms(p["sys"]), mib(p["rss_kib"]),
            count(r["pipeline_calls"]), p["wall"] / l["wall"],
            ms(f["wall"]), ms(f["user"]), ms(f["sys"]), mib(f["rss_kib"]),
            count(r.get("fast_calls")), f["wall"] / l["wall"]))
    return "\n".join(rows)


def floor_table(results):
    rows = ["| N | rounds | lsnet ÷ floor, median | spread (min – max) | middle half |",
            "|---|---|---|---|---|"]
    for r in results:
        ratios = sorted(r.get("floor_ratios", []))
        if not ratios:
            continue
        q = statistics.quantiles(ratios, n=4) if len(ratios) >= 2 else [ratios[0]] * 3
        rows.append("| %d | %d | %.3f | %.3f – %.3f | %.3f – %.3f |" % (
            r["n"], len(ratios), statistics.median(ratios), ratios[0], ratios[-1], q[0], q[2]))
    return "\n".join(rows)


def visit_table(results):
    rows = ["| N | visits | rounds | program | wall, median | user, mean | user per visit "
            "| wall ÷ limit, median of rounds |", "|---|---|---|---|---|---|---|---|"]
    for r in results:
        got = r.get("visit_rounds")
        if not got:
            continue
        visits = r["shape"]["entered"]
        for name, runs in got.items():
            users = [u for _, u, _ in runs]
            se = statistics.stdev(users) / math.sqrt(len(users)) if len(users) > 1 else 0.0
            ratio = statistics.median(w / lw for (w, _, _), (lw, _, _) in zip(runs, got["limit"]))
            rows.append("| %d | %d | %d | %s | %s | %.1f ± %.1f ms | %.2f ± %.2f µs | %.3f |" % (
                r["n"], visits, len(runs), name, ms(statistics.median(w for w, _, _ in runs)),
                1000 * statistics.mean(users), 1000 * se, 1e6 * statistics.mean(users) / visits,
                1e6 * se / visits, ratio))
    return "\n".join(rows)


def kinds(r):
    s = r["shape"]
    rows = ["N = %d: %d links, %d veth links, %d exchanges, %d namespaces entered" % (
        r["n"], s["links"], s["veths"], s["exchanges"], s["entered"]), "",
        "| system call | lsnet | pattern | extra | floor |", "|---|---|---|---|---|"]
    measured, pattern, floor = r["lsnet_calls"], r["pattern"], r.get("floor_calls", {})
    for name in sorted(set(measured) | set(pattern),
                       key=lambda k: (-measured.get(k, 0), -pattern.get(k, 0), k)):
        p = pattern.get(name, 0)
        f = floor.get(name, 0) if floor else "–"
        if measured:
            m = measured.get(name, 0)
            rows.append("| %s | %d | %d | %+d | %s |" % (name, m, p, m - p, f))
        else:
            rows.append("| %s | – | %d | – | %s |" % (name, p, f))
    if r["lsnet_perf_calls"] is not None:
        rows += ["", "perf counts %d system calls for one run of lsnet without strace." %
                 r["lsnet_perf_calls"]]
    return "\n".join(rows)


def lsnet_binary(given):
    if given:
        return os.path.abspath(given)
    # Built every time (a no-op when it is up to date), so that a binary
    # older than the sources is never what gets measured.
    if not os.path.exists(os.path.join(ROOT, "build", "release", "CMakeCache.txt")):
        subprocess.run(["cmake", "--preset", "release"], cwd=ROOT, check=True)
    subprocess.run(["cmake", "--build", "--preset", "release", "--target", "lsnet"],
                   cwd=ROOT, check=True, stdout=subprocess.DEVNULL)
    return os.path.join(ROOT, "build", "release", "lsnet")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("n", type=int, nargs="+", help="containers on the host")
    parser.add_argument("--runs", type=int, default=5, help="timed runs per tool (default 5)")
    parser.add_argument("--rounds", type=int, default=15,
                        help="paired rounds of lsnet and the floor (default 15; 0: none)")
    parser.add_argument("--lsnet", help="the binary to measure (default build/release/lsnet)")
    parser.add_argument("--no-strace", action="store_true",
                        help="count lsnet's system calls with perf alone (strace takes minutes "
                        "from N = 250 on)")
    parser.add_argument("--visits", type=int, default=0,
                        help="rounds of lsnet paired with the C program of --limit (default 0: none)")
    parser.add_argument("--limit", help="the C program of the query pattern to pair lsnet with")
    parser.add_argument("--before", help="another lsnet binary to take turns in those rounds")
    parser.add_argument("--visits-only", action="store_true",
                        help="measure the paired visit rounds and nothing else")
    parser.add_argument("--inside", action="store_true", help=argparse.SUPPRESS)
    parser.add_argument("--tool", help=argparse.SUPPRESS)
    parser.add_argument("--floor", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.inside:
        inside(args.n[0], args.runs, args.rounds, args.lsnet, args.tool, args.floor,
               not args.no_strace, args.visits, args.limit, args.before, args.visits_only)
        return 0
    if args.visits and not args.limit:
        print("bench/run.py: --visits needs --limit", file=sys.stderr)
        return 1
    if os.geteuid() != 0:
        print("bench/run.py: needs root (it builds namespaces)", file=sys.stderr)
        return 1
    needed = ["unshare", "ip", "jq", os.environ.get("CXX", "g++")] + \
        ["strace"] * (not args.no_strace and not args.visits_only) + ["gcc"] * bool(args.limit)
    missing = [tool for tool in needed if shutil.which(tool) is None]
    if missing:
        print("bench/run.py: missing %s (Debian: util-linux, iproute2, jq, g++, strace)" %
              ", ".join(missing), file=sys.stderr)
        return 1
    lsnet = lsnet_binary(args.lsnet)
    results = []
    with tempfile.TemporaryDirectory(prefix="lsnet-bench-") as tmp:
        tool = os.path.join(tmp, "measure")
        subprocess.run([os.environ.get("CXX", "g++"), "-std=c++20", "-O2", "-static",
                        os.path.join(HERE, "measure.cpp"), "-o", tool], check=True)
        # Linked as lsnet is, so that both start alike.
        floor = os.path.join(tmp, "floor")
        static = b"INTERP" not in subprocess.run(["readelf", "-l", lsnet], check=True,
                                                 capture_output=True).stdout
        subprocess.run([os.environ.get("CXX", "g++"), "-std=c++20", "-O2"] + ["-static"] * static +
                       [os.path.join(HERE, "floor.cpp"), "-o", floor], check=True)
        extra = []
        if args.limit:
            limit = os.path.join(tmp, "limit")
            subprocess.run(["gcc", "-O2", "-o", limit, os.path.abspath(args.limit)], check=True)
            extra += ["--visits", str(args.visits), "--limit", limit]
        if args.before:
            extra += ["--before", os.path.abspath(args.before)]
        extra += ["--visits-only"] * args.visits_only
        for n in args.n:
            proc = subprocess.run(
                ["unshare", "--mount", "--net", "--propagation", "private", sys.executable,
                 os.path.abspath(__file__), "--inside", "--runs", str(args.runs),
                 "--rounds", str(args.rounds), "--lsnet", lsnet, "--tool", tool, "--floor", floor,
                 str(n)] + ["--no-strace"] * args.no_strace + extra,
                check=True, stdout=subprocess.PIPE, text=True)
            results.append(json.loads(proc.stdout))
            print("N = %d measured" % n, file=sys.stderr)
    if any("visit_rounds" in r for r in results):
        print(visit_table(results))
        print()
    if args.visits_only:
        return 0
    print(table(results))
    print()
    print(floor_table(results))
    for r in results:
        print()
        print(kinds(r))
    return 0


if __name__ == "__main__":
    sys.exit(main())
