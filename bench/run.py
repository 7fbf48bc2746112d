#!/usr/bin/env python3
"""What one lsnet report costs, against the floor of its query pattern and
against pipelines of ip that print the same facts.

    bench/run.py [options] N [N...]                 hosts of N containers
    bench/run.py [options] --links L [L...] --addresses L [L...] --routes R [R...]
    bench/run.py [options] --all                    the sets of bench/README.md

Each set of hosts (containers, links, links with an address each, routes)
is built inside private mount and network namespaces of its own, with a
fresh tmpfs on /run and on /run/netns, so that the host's network and its
named namespaces are neither seen nor touched and everything goes away with
the namespaces. A set's host grows from one size to the next
(bench/fixture.sh), and at each size, with every output going to a file:

  - lsnet's records are counted in its output and checked against the
    count that bench/floor_direct.c prints (and against limit's, when it
    runs), and the partners it reports against the host's;
  - lsnet and bench/floor_direct.c, the C program that makes exactly the
    system calls of lsnet's query pattern and nothing else, linked as lsnet
    is (link_like), run in P paired rounds (default 15, after one warm-up
    pair): they take turns, the one to go first changing every round; the
    table gives the median of the per-round ratios of their wall times, the
    middle half of those ratios and the standard error of their mean; with
    --cpu C, those rounds run on CPU C alone;
  - on hosts of containers, the C program of the pattern lsnet had before
    (--limit-source, default ../shared/bench/limit.c beside the clone,
    built with gcc -O2) as "before": as many runs as fit in a minute,
    at least 3 and at most P, as its partner search grows with N²;
  - bench/pipeline.sh (a shell loop of ip), bench/pipeline_batch.sh (one
    `ip -o -batch` per namespace and awk) and bench/pipeline_fast.sh (one
    `ip -j -batch` per namespace and jq): one warm-up run each, then the
    ones within 3 times the quickest warm-up take R turns (default 5) with
    lsnet; the table gives their medians and, for the quickest, the median
    of the per-round ratios pipeline ÷ lsnet;
  - with --strace, the system calls of one run of lsnet and of the floor,
    by kind.

bench/measure.cpp times every run (wall time, user and system CPU, peak
RSS). Last comes a least-squares fit of lsnet's wall time over every size
measured: a fixed cost plus a cost per namespace entered, per link, per
address and per route that the report reads (the counts come from the
floor's -v), and the same for user + system CPU.

Needs root, Python 3, util-linux, iproute2, jq, gcc and g++; strace for
--strace.
"""
import argparse
import json
import math
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
WORK = "/run/lsnet-bench"  # inside the private tmpfs: gone with the namespaces
NETNS_DIR = "/run/netns"
LIMIT_SOURCE = os.path.join(os.path.dirname(ROOT), "shared", "bench", "limit.c")
LIMIT_BUDGET = 60.0  # seconds of "before" runs per size
PIPELINE_SLACK = 3.0  # a pipeline slower than this × the quickest warm-up runs once

# name -> (what it grows, the argument of the fixture's function)
SETS = {
    "containers": "build_host {size} {work} {first}",
    "links": "build_links {first} {size} 0 {work}",
    "addresses": "build_links {first} {size} 1 {work}",
    "routes": "build_routes {first} {size} {work}",
}
ALL = {
    "containers": [10, 100, 250, 1000],
    "links": [1250, 2500, 5000, 10000],
    "addresses": [1250, 2500, 5000, 10000],
    "routes": [125000, 250000, 500000, 1000000],
}
PIPELINES = ["pipeline.sh", "pipeline_batch.sh", "pipeline_fast.sh"]
HEADINGS = ("Veth interface", "Interfaces in namespace:", "Routes in namespace:",
            "Routes in main namespace:")


# --- checking what was printed ----------------------------------------------

def records(text):
    """The records of a report: every line but the blank ones and the
    headings (a link, an address, a route, a partner's line)."""
    count = 0
    for line in text.splitlines():
        line = line.strip()
        if line and not line.startswith(HEADINGS):
            count += 1
    return count


def floor_stats(stderr):
    """What floor_direct -v says it found and read."""
    m = re.search(r"partners (\d+) of (\d+) veth links; visits (\d+); links (\d+) addresses (\d+) "
                  r"routes (\d+); lookups (\d+); polls (\d+); interrupted (\d+)", stderr)
    if not m:
        raise SystemExit("floor_direct -v said nothing of its work:\n" + stderr)
    keys = ["partners", "veths", "visits", "links", "addresses", "routes", "lookups", "polls",
            "interrupted"]
    return dict(zip(keys, map(int, m.groups())))


def run_once(tool, out, argv):
    """One timed run: (wall, user, sys, peak RSS in KiB)."""
    line = subprocess.run([tool, "1", out] + argv, check=True, capture_output=True,
                          text=True).stdout
    wall, user, sys_, rss, status = line.split()
    if int(status) != 0:
        raise SystemExit("%s exited with %s" % (" ".join(argv), status))
    return float(wall), float(user), float(sys_), int(rss)


def output(out):
    with open(out, errors="replace") as f:
        return f.read()


def check_pipeline(text, partners, routes):
    found = text.count(" peer namespace ")
    if found != partners:
        raise SystemExit("a pipeline reported %d partners, expected %d" % (found, partners))
    if text.count("\n") < routes:
        raise SystemExit("a pipeline printed fewer lines than the %d routes" % routes)


# --- measuring ----------------------------------------------------------------

def paired(tool, rounds, out, first, second):
    """rounds + 1 paired rounds (the first dropped), the one to go first
    changing every round; gives each command's runs."""
    runs = {first[0]: [], second[0]: []}
    for round_ in range(rounds + 1):
        order = [first, second] if round_ % 2 == 0 else [second, first]
        for name, argv in order:
            got = run_once(tool, out, argv)
            if round_ > 0:
                runs[name].append(got)
    return runs


def pinned(cpu, measure):
    """measure(), with this process and so every run it starts on one CPU
    when cpu is given: the two programs then meet the same caches and the
    same neighbours, and the scheduler's choice of CPU drops out of the
    ratio."""
    if cpu is None:
        return measure()
    allowed = os.sched_getaffinity(0)
    os.sched_setaffinity(0, {cpu})
    try:
        return measure()
    finally:
        os.sched_setaffinity(0, allowed)


def turns(tool, rounds, out, commands, check):
    """rounds rounds of every command, the order turning every round; each
    run's output checked; gives each command's runs."""
    runs = {name: [] for name, _ in commands}
    for round_ in range(rounds):
        k = round_ % len(commands)
        for name, argv in commands[k:] + commands[:k]:
            runs[name].append(run_once(tool, out, argv))
            if name != "lsnet":
                check(output(out))
    return runs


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


def measure_size(args, kind, size, partners_expected):
    t = time.monotonic()
    out = os.path.join(WORK, "out")
    lsnet, floor = [args.lsnet], [args.floor]
    result = {"set": kind, "size": size}

    # What the floor reads, and whether lsnet shows as many records.
    got = subprocess.run([args.floor, "-v"], check=True, capture_output=True, text=True)
    stats = floor_stats(got.stderr)
    want = int(got.stdout)
    run_once(args.tool, out, lsnet)
    text = output(out)
    shown, partners = records(text), text.count("Peer in namespace:")
    if shown != want or partners != partners_expected or stats["partners"] != partners_expected:
        raise SystemExit("%s %d: lsnet shows %d records and %d partners, the floor %d and %d, "
                         "the host has %d partners" % (kind, size, shown, partners, want,
                                                       stats["partners"], partners_expected))
    result["stats"], result["records"] = stats, want
    t = phase("%s %d: checked (%d records)" % (kind, size, want), t)

    result["floor"] = pinned(args.cpu, lambda: paired(args.tool, args.rounds, out, ("lsnet", lsnet),
                                                     ("floor", floor)))
    result["cpu"] = args.cpu
    t = phase("paired with the floor", t)

    if args.limit and kind == "containers":
        first = run_once(args.tool, out, [args.limit])
        if int(output(out)) != want:
            raise SystemExit("limit counts %s records, lsnet %d" % (output(out).strip(), want))
        n = max(3, min(args.rounds, int(LIMIT_BUDGET / first[0])))
        result["before"] = [first] + [run_once(args.tool, out, [args.limit]) for _ in range(n - 1)]
        t = phase("before, %d runs" % n, t)

    routes = stats["routes"]

    def check(text):
        check_pipeline(text, partners_expected, routes)

    warm = {}
    for name in PIPELINES:
        warm[name] = run_once(args.tool, out, ["sh", os.path.join(HERE, name)])
        check(output(out))
    quickest = min(w[0] for w in warm.values())
    kept = [n for n in PIPELINES if warm[n][0] <= PIPELINE_SLACK * quickest]
    runs = turns(args.tool, args.runs, out,
                 [("lsnet", lsnet)] + [(n, ["sh", os.path.join(HERE, n)]) for n in kept], check)
    result["pipelines"] = {n: runs.get(n, [warm[n]]) for n in PIPELINES}
    result["pipeline_lsnet"] = runs["lsnet"]
    t = phase("pipelines (%s)" % ", ".join(kept), t)

    if args.strace:
        result["lsnet_calls"] = syscalls(out, lsnet)
        result["floor_calls"] = syscalls(out, floor)
        phase("system calls counted", t)
    return result


def inside(args):
    """One set of hosts, in the private namespaces run.py made for it."""
    subprocess.run(["mount", "-t", "tmpfs", "lsnet-bench-run", "/run"], check=True)
    os.mkdir(NETNS_DIR)
    subprocess.run(["mount", "-t", "tmpfs", "lsnet-bench-netns", NETNS_DIR], check=True)
    os.mkdir(WORK)
    results, first = [], 1
    for size in sorted(args.sizes):
        t = time.monotonic()
        build = SETS[args.inside].format(size=size, first=first, work=WORK)
        subprocess.run(["bash", "-euo", "pipefail", "-c", '. "$1/fixture.sh"; ' + build, "build",
                        HERE], check=True, stdout=subprocess.DEVNULL)
        phase("%s %d: host built" % (args.inside, size), t)
        first = size + 1
        results.append(measure_size(args, args.inside, size,
                                    size if args.inside == "containers" else 0))
    json.dump(results, sys.stdout)


# --- the report -----------------------------------------------------------------

def ms(seconds):
    if seconds >= 1:
        return "%.1f s" % seconds if seconds >= 10 else "%.2f s" % seconds
    return "%.0f ms" % (seconds * 1000) if seconds >= 0.1 else "%.1f ms" % (seconds * 1000)


def spread(values):
    """median, first and third quartiles, standard error of the mean"""
    values = sorted(values)
    q = statistics.quantiles(values, n=4) if len(values) >= 2 else [values[0]] * 3
    se = statistics.stdev(values) / math.sqrt(len(values)) if len(values) > 1 else 0.0
    return statistics.median(values), q[0], q[2], se


def label(r):
    return "%s %d" % (r["set"], r["size"])


def floor_table(results):
    rows = ["| host | rounds | lsnet wall | floor wall | lsnet ÷ floor, median | middle half "
            "| ± se of mean | before: runs | before wall | before ÷ lsnet |",
            "|" + "---|" * 10]
    for r in results:
        lsnet, floor = r["floor"]["lsnet"], r["floor"]["floor"]
        ratios = [a[0] / b[0] for a, b in zip(lsnet, floor)]
        med, q1, q3, se = spread(ratios)
        lw = statistics.median(x[0] for x in lsnet)
        before = r.get("before")
        bw = statistics.median(x[0] for x in before) if before else None
        rows.append("| %s | %d | %s | %s | %.3f | %.3f – %.3f | %.3f | %s | %s | %s |" % (
            label(r), len(ratios), ms(lw), ms(statistics.median(x[0] for x in floor)), med, q1,
            q3, se, len(before) if before else "–", ms(bw) if bw else "–",
            "%.1f" % (bw / lw) if bw else "–"))
    return "\n".join(rows)


def pipeline_table(results):
    rows = ["| host | lsnet wall | " + " | ".join(PIPELINES) +
            " | quickest | runs | quickest ÷ lsnet, median | middle half | lsnet faster |",
            "|" + "---|" * (7 + len(PIPELINES))]
    for r in results:
        pipes, lsnet = r["pipelines"], r["pipeline_lsnet"]
        walls = {n: statistics.median(x[0] for x in runs) for n, runs in pipes.items()}
        timed = [n for n in PIPELINES if len(pipes[n]) == len(lsnet)]
        best = min(timed, key=walls.get)
        med, q1, q3, _ = spread([p[0] / l[0] for p, l in zip(pipes[best], lsnet)])
        cells = ["%s%s" % (ms(walls[n]), "" if n in timed else " (1 run)") for n in PIPELINES]
        rows.append("| %s | %s | %s | %s | %d | %.2f | %.2f – %.2f | %s |" % (
            label(r), ms(statistics.median(x[0] for x in lsnet)), " | ".join(cells), best,
            len(lsnet), med, q1, q3, "yes" if q1 > 1 else ("in the median" if med > 1 else "no")))
    return "\n".join(rows)


def memory_table(results):
    rows = ["| host | records | lsnet peak RSS | floor peak RSS | lsnet user | lsnet sys |",
            "|---|---|---|---|---|---|"]
    for r in results:
        lsnet, floor = r["floor"]["lsnet"], r["floor"]["floor"]
        rows.append("| %s | %d | %.1f MiB | %.1f MiB | %s | %s |" % (
            label(r), r["records"], max(x[3] for x in lsnet) / 1024,
            max(x[3] for x in floor) / 1024, ms(statistics.median(x[1] for x in lsnet)),
            ms(statistics.median(x[2] for x in lsnet))))
    return "\n".join(rows)


FIT_TERMS = ["fixed", "namespace", "link", "address", "route"]


def solve(a, b):
    """a x = b by Gaussian elimination with partial pivoting; None when a
    is singular."""
    n = len(b)
    m = [row[:] + [b[i]] for i, row in enumerate(a)]
    for c in range(n):
        p = max(range(c, n), key=lambda r: abs(m[r][c]))
        if abs(m[p][c]) < 1e-12 * max(1.0, max(abs(x) for row in a for x in row)):
            return None
        m[c], m[p] = m[p], m[c]
        for r in range(n):
            if r != c:
                f = m[r][c] / m[c][c]
                m[r] = [x - f * y for x, y in zip(m[r], m[c])]
    return [m[i][n] / m[i][i] for i in range(n)]


def fit(results, cost):
    """Least squares of cost(result) over the counts of what the report
    reads, each run weighted by the inverse square of its cost, so that the
    residuals are relative (the runs span three decades, and a plain fit
    would leave the fixed cost to the noise of the longest); gives the
    coefficients, their standard errors and the largest relative residual,
    or None when the sizes cannot separate the terms."""
    xs = [[1.0, r["stats"]["visits"], r["stats"]["links"], r["stats"]["addresses"],
           r["stats"]["routes"]] for r in results]
    ys = [cost(r) for r in results]
    k = len(FIT_TERMS)
    if len(xs) <= k or min(ys) <= 0:
        return None
    ws = [1.0 / (y * y) for y in ys]
    xtx = [[sum(w * x[i] * x[j] for x, w in zip(xs, ws)) for j in range(k)] for i in range(k)]
    xty = [sum(w * x[i] * y for x, y, w in zip(xs, ys, ws)) for i in range(k)]
    beta = solve(xtx, xty)
    if beta is None:
        return None
    relative = [(y - sum(b * v for b, v in zip(beta, x))) / y for x, y in zip(xs, ys)]
    sigma2 = sum(e * e for e in relative) / (len(xs) - k)
    errors = []
    for i in range(k):
        column = solve(xtx, [1.0 if j == i else 0.0 for j in range(k)])
        errors.append(math.sqrt(max(0.0, sigma2 * column[i])))
    worst = max(zip(relative, results), key=lambda e: abs(e[0]))
    return beta, errors, worst


def line(points):
    """Least-squares line through (x, y): intercept, slope, the slope's
    standard error."""
    n = len(points)
    mx = sum(x for x, _ in points) / n
    my = sum(y for _, y in points) / n
    sxx = sum((x - mx) ** 2 for x, _ in points)
    slope = sum((x - mx) * (y - my) for x, y in points) / sxx
    intercept = my - slope * mx
    if n < 3:
        return intercept, slope, 0.0
    rss = sum((y - intercept - slope * x) ** 2 for x, y in points)
    return intercept, slope, math.sqrt(rss / (n - 2) / sxx)


def lsnet_wall(r):
    return statistics.median(x[0] for x in r["floor"]["lsnet"])


def lsnet_cpu(r):
    return statistics.median(x[1] + x[2] for x in r["floor"]["lsnet"])


def set_table(results):
    """Each set's own line through its sizes: what one more container,
    link, link with an address or route costs, all it brings included."""
    units = {"containers": "container", "links": "link", "addresses": "link with an address",
             "routes": "route"}
    rows = ["| set | sizes | per | wall, each more | ± se | wall at size 0 |"
            " user + sys, each more | floor wall, each more |", "|---|---|---|---|---|---|---|---|"]
    slopes = {}
    for name, unit in units.items():
        got = [r for r in results if r["set"] == name]
        if len(got) < 2:
            continue
        a, b, se = line([(r["size"], lsnet_wall(r)) for r in got])
        _, c, _ = line([(r["size"], lsnet_cpu(r)) for r in got])
        _, f, _ = line([(r["size"], statistics.median(x[0] for x in r["floor"]["floor"]))
                        for r in got])
        slopes[name] = (b, se)
        rows.append("| %s | %s | %s | %.2f µs | %.2f µs | %s | %.2f µs | %.2f µs |" % (
            name, ", ".join(str(r["size"]) for r in got), unit, b * 1e6, se * 1e6, ms(a),
            c * 1e6, f * 1e6))
    if "links" in slopes and "addresses" in slopes:
        (b1, e1), (b2, e2) = slopes["links"], slopes["addresses"]
        rows += ["", "An address, the two link sets' difference: %.2f ± %.2f µs." % (
            (b2 - b1) * 1e6, math.hypot(e1, e2) * 1e6)]
    return "\n".join(rows)


def fit_table(results):
    fits = {"wall": fit(results, lsnet_wall), "user + sys": fit(results, lsnet_cpu)}
    rows = [set_table(results), ""]
    if not all(fits.values()):
        return "\n".join(rows + ["(too few sizes, or too alike, to fit a cost per namespace, "
                                  "link, address and route)"])
    rows += ["All sets at once, weighted by 1/cost² (relative residuals):", "",
             "| cost | " + " | ".join(fits) + " |", "|---|---|---|"]
    for i, term in enumerate(FIT_TERMS):
        cells = []
        for beta, errors, _ in fits.values():
            scale, unit = (1e3, "ms") if term == "fixed" else (1e6, "µs")
            cells.append("%.3f ± %.3f %s" % (beta[i] * scale, errors[i] * scale, unit))
        rows.append("| %s | %s |" % (term, " | ".join(cells)))
    for name, (_, _, (residual, r)) in fits.items():
        rows += ["", "%s: the largest residual is %+.1f %% of the run, at %s" % (
            name, 100 * residual, label(r))]
    return "\n".join(rows)


def kinds_table(results):
    out = []
    for r in results:
        if "lsnet_calls" not in r:
            continue
        lsnet, floor = r["lsnet_calls"], r["floor_calls"]
        out += ["", "%s: system calls by kind" % label(r), "",
                "| system call | lsnet | floor | lsnet − floor |", "|---|---|---|---|"]
        for name in sorted(set(lsnet) | set(floor), key=lambda k: (-lsnet.get(k, 0), k)):
            a, b = lsnet.get(name, 0), floor.get(name, 0)
            out.append("| %s | %d | %d | %+d |" % (name, a, b, a - b))
    return "\n".join(out)


def report(results):
    print("lsnet against the floor of its query pattern (wall time, paired rounds):")
    print()
    print(floor_table(results))
    cpus = sorted({r["cpu"] for r in results if r.get("cpu") is not None})
    if cpus:
        print()
        print("(paired rounds on CPU %s alone)" % ", ".join(map(str, cpus)))
    print()
    print("lsnet against the pipelines of ip (wall time, medians):")
    print()
    print(pipeline_table(results))
    print()
    print("Memory and CPU of lsnet (peak RSS the largest of the paired rounds, CPU their medians):")
    print()
    print(memory_table(results))
    print()
    print("lsnet's cost, least squares over every size measured:")
    print()
    print(fit_table(results))
    kinds = kinds_table(results)
    if kinds:
        print(kinds)


# --- the driver -------------------------------------------------------------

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


def link_like(binary):
    """The link options under which a program starts as binary does:
    static or through the loader, position-independent or not, and what the
    loader does before main (relocations made read-only, every import bound
    at once).
    lsnet binds at once as a hardened build does; a floor that bound
    lazily would start with less work than lsnet for a reason that is no
    part of the query pattern."""
    elf = subprocess.run(["readelf", "-W", "-h", "-l", "-d", binary], check=True,
                         capture_output=True, text=True).stdout
    pie = re.search(r"^\s*Type:\s+DYN", elf, re.M) is not None
    if "INTERP" not in elf:
        flags = ["-static-pie" if pie else "-static"]
    else:
        flags = ["-pie" if pie else "-no-pie"]
    if "GNU_RELRO" in elf:
        flags.append("-Wl,-z,relro")
    if re.search(r"\(FLAGS(_1)?\).*\bNOW\b", elf):
        flags.append("-Wl,-z,now")
    return flags


def build_tools(tmp, lsnet, limit_source):
    """measure (static: the peak RSS a child reports starts from the size of
    the process that forked it), the floor (linked as lsnet is, so that both
    start alike) and, from limit_source, limit."""
    cxx, cc = os.environ.get("CXX", "g++"), os.environ.get("CC", "gcc")
    tool = os.path.join(tmp, "measure")
    subprocess.run([cxx, "-std=c++20", "-O2", "-static", os.path.join(HERE, "measure.cpp"), "-o",
                    tool], check=True)
    floor = os.path.join(tmp, "floor_direct")
    subprocess.run([cc, "-O2"] + link_like(lsnet) +
                   [os.path.join(HERE, "floor_direct.c"), "-o", floor], check=True)
    limit = None
    if limit_source:
        limit = os.path.join(tmp, "limit")
        subprocess.run([cc, "-O2", "-w", "-o", limit, limit_source], check=True)
    return tool, floor, limit


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("containers", type=int, nargs="*", help="containers on the host")
    parser.add_argument("--links", type=int, nargs="+", default=[],
                        help="hosts of this many links (ifb, no address)")
    parser.add_argument("--addresses", type=int, nargs="+", default=[],
                        help="hosts of this many links with one IPv4 address each")
    parser.add_argument("--routes", type=int, nargs="+", default=[],
                        help="hosts of this many main-table routes")
    parser.add_argument("--all", action="store_true", help="the sets of bench/README.md")
    parser.add_argument("--rounds", type=int, default=15,
                        help="paired rounds of lsnet and the floor (default 15)")
    parser.add_argument("--runs", type=int, default=5,
                        help="turns of lsnet and the pipelines (default 5)")
    parser.add_argument("--cpu", type=int,
                        help="run the paired rounds with the floor on this CPU alone")
    parser.add_argument("--lsnet", help="the binary to measure (default build/release/lsnet)")
    parser.add_argument("--limit-source",
                        help="the C program of the earlier pattern, as before (default %s, "
                        "when it is there)" % LIMIT_SOURCE)
    parser.add_argument("--no-before", action="store_true", help="leave out before")
    parser.add_argument("--strace", action="store_true",
                        help="count the system calls of lsnet and the floor by kind")
    parser.add_argument("--save", help="write every run's figures to this JSON file")
    parser.add_argument("--load", help="report on a file that --save wrote, measuring nothing")
    parser.add_argument("--inside", choices=sorted(SETS), help=argparse.SUPPRESS)
    parser.add_argument("--sizes", type=int, nargs="+", help=argparse.SUPPRESS)
    parser.add_argument("--tool", help=argparse.SUPPRESS)
    parser.add_argument("--floor", help=argparse.SUPPRESS)
    parser.add_argument("--limit", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.inside:
        inside(args)
        return 0
    if args.load:
        with open(args.load) as f:
            report(json.load(f))
        return 0

    sets = dict(ALL) if args.all else {}
    for name, sizes in (("containers", args.containers), ("links", args.links),
                        ("addresses", args.addresses), ("routes", args.routes)):
        if sizes:
            sets[name] = sizes
    if not sets:
        parser.error("nothing to measure: give N, --links, --addresses, --routes or --all")
    if args.rounds < 1 or args.runs < 1:
        parser.error("--rounds and --runs need at least 1")
    if args.cpu is not None and args.cpu not in os.sched_getaffinity(0):
        parser.error("--cpu %d: not a CPU this process may run on" % args.cpu)
    if os.geteuid() != 0:
        print("bench/run.py: needs root (it builds namespaces)", file=sys.stderr)
        return 1
    needed = ["unshare", "ip", "jq", "awk", "readelf", os.environ.get("CXX", "g++"),
              os.environ.get("CC", "gcc")] + ["strace"] * args.strace
    missing = [tool for tool in needed if shutil.which(tool) is None]
    if missing:
        print("bench/run.py: missing %s (Debian: util-linux, iproute2, jq, gawk or mawk, "
              "binutils, g++, gcc, strace)" % ", ".join(missing), file=sys.stderr)
        return 1
    limit_source = None
    if not args.no_before:
        limit_source = args.limit_source or (LIMIT_SOURCE if os.path.exists(LIMIT_SOURCE) else None)
        if limit_source is None:
            print("bench/run.py: no %s: measuring without before" % LIMIT_SOURCE, file=sys.stderr)
    lsnet = lsnet_binary(args.lsnet)
    results = []
    with tempfile.TemporaryDirectory(prefix="lsnet-bench-") as tmp:
        tool, floor, limit = build_tools(tmp, lsnet, limit_source and os.path.abspath(limit_source))
        # The sets of many links and routes first: tearing down a thousand
        # namespaces keeps the kernel busy for seconds after their set ends.
        for name in ["links", "addresses", "routes", "containers"]:
            if name not in sets:
                continue
            argv = [sys.executable, os.path.abspath(__file__), "--inside", name,
                    "--sizes"] + [str(s) for s in sets[name]] + [
                    "--rounds", str(args.rounds), "--runs", str(args.runs), "--lsnet", lsnet,
                    "--tool", tool, "--floor", floor] + ["--strace"] * args.strace + \
                   (["--cpu", str(args.cpu)] if args.cpu is not None else []) + \
                   (["--limit", limit] if limit else [])
            proc = subprocess.run(["unshare", "--mount", "--net", "--propagation", "private"] + argv,
                                  check=True, stdout=subprocess.PIPE, text=True)
            results += json.loads(proc.stdout)
            print("%s measured" % name, file=sys.stderr)
            # The kernel frees the set's namespaces, and what they held, in
            # the background: the next set should not pay for it.
            time.sleep(5)
            if args.save:  # after every set, so that a long run keeps what it measured
                with open(args.save, "w") as f:
                    json.dump(results, f)
    report(results)
    return 0


if __name__ == "__main__":
    sys.exit(main())
