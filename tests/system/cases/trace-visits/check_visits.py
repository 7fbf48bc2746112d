#!/usr/bin/env python3
"""Reads an `strace -f` log of one lsnet run and checks what it costs the
kernel: how often the named-namespace directory and each of its entries are
opened, which namespaces are entered, and which rtnetlink requests are sent
in each namespace read. Prints one line per rule, "ok RULE" or
"FAIL RULE: what broke it", and exits 1 when any rule failed.

    check_visits.py TRACE NETNS_DIR PARTNER...

NETNS_DIR is listed when the checker runs, so the run must leave it as it
found it; each PARTNER is the entry through which a partner's namespace is
expected to be entered (the first, in byte order, of those that name it).

The descriptors are followed by the checker of the descriptor case, whose
rules on entry handles, the way back and what is left open are taken over.
strace decodes a netlink request only when the socket was made in its own
network namespace; elsewhere it shows the header's numbers and the body as
bytes, so both forms are read.
"""
import collections
import os
import re
import struct
import sys

# The descriptor case's folder is source: no byte code is written into it.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "trace-descriptors"))
import check_trace  # noqa: E402

NLM_F = {"NLM_F_REQUEST": 0x1, "NLM_F_MULTI": 0x2, "NLM_F_ACK": 0x4, "NLM_F_ECHO": 0x8,
         "NLM_F_ROOT": 0x100, "NLM_F_MATCH": 0x200, "NLM_F_ATOMIC": 0x400, "NLM_F_DUMP": 0x300}
NLM_F_DUMP = 0x300
REQUESTS = {"RTM_GETLINK": 18, "RTM_GETADDR": 22, "RTM_GETROUTE": 26, "RTM_GETNSID": 90}
KIND = {number: name[len("RTM_GET"):].lower() for name, number in REQUESTS.items()}
NETNSA_FD = 3
HEADER = re.compile(r"\{nlmsg_len=\d+, nlmsg_type=(\w+)(?: /\*[^*]*\*/)?, nlmsg_flags=([\w|]+), "
                    r"nlmsg_seq=\d+, nlmsg_pid=\d+\}")
DECODED_FD = re.compile(r"nla_type=NETNSA_FD\}, (\d+)\]")
RAW_BODY = re.compile(r'^, "((?:[^"\\]|\\.)*)"')


def number(text, names):
    value = 0
    for part in text.split("|"):
        value |= names[part] if part in names else int(part, 0)
    return value


def requests(args):
    """Yields (type, flags, fd named by NETNSA_FD or None) for each netlink
    message in the arguments of a sendto or sendmsg."""
    heads = list(HEADER.finditer(args))
    for i, head in enumerate(heads):
        body = args[head.end(): heads[i + 1].start() if i + 1 < len(heads) else len(args)]
        kind = number(head.group(1), REQUESTS)
        fd = None
        decoded = DECODED_FD.search(body)
        raw = RAW_BODY.match(body)
        if decoded:
            fd = int(decoded.group(1))
        elif raw and kind == REQUESTS["RTM_GETNSID"]:
            data = check_trace.unescape(raw.group(1)).encode("latin-1")
            at = 4  # struct rtgenmsg, padded
            while at + 4 <= len(data):
                length, atype = struct.unpack_from("=HH", data, at)
                if length < 4:
                    break
                if atype == NETNSA_FD and length >= 8:
                    fd = struct.unpack_from("=i", data, at + 4)[0]
                at += (length + 3) & ~3
        yield kind, number(head.group(2), NLM_F), fd


def entry_name(path):
    return path.rstrip("/").rsplit("/", 1)[-1]


class VisitChecker(check_trace.Checker):
    def __init__(self):
        super().__init__()
        self.dir_opens = 0
        self.entry_opens = collections.Counter()
        self.visits = collections.Counter()
        self.dumps = collections.defaultdict(collections.Counter)  # namespace -> kind -> dumps
        self.lookups = []
        self.ids_asked = collections.Counter()
        self.ids_elsewhere = []
        self.start_ids = collections.Counter()
        self.most_sockets = 0
        self.unasked = set()  # sockets over which no request was sent yet
        self.idle_sockets = []

    def call(self, pid, name, args, ret):
        ok = ret is not None and ret != "?" and not ret.startswith("-")
        argv = [a.strip() for a in args.split(",")]
        if name == "close" and argv[0].isdigit() and int(argv[0]) in self.unasked:
            fd = int(argv[0])
            self.unasked.discard(fd)
            self.idle_sockets.append("socket %d made in %s" % (fd, self.socket_ns.get(fd, "?")))
        if name in ("open", "openat", "openat2"):
            strings = check_trace.STRING.findall(args)
            path = check_trace.unescape(strings[0]) if strings else ""
            if path.rstrip("/") + "/" in check_trace.NETNS_DIRS:
                self.dir_opens += 1
            elif path.startswith(check_trace.NETNS_DIRS):
                self.entry_opens[entry_name(path)] += 1
        elif name == "setns" and ok and self.kind.get(int(argv[0])) == "entry":
            self.visits[entry_name(self.open[int(argv[0])])] += 1
        elif name in ("sendto", "sendmsg") and argv[0].isdigit():
            self.unasked.discard(int(argv[0]))
            where = self.socket_ns.get(int(argv[0]), "?")
            where = where if where == "start" else entry_name(where)
            for kind, flags, fd in requests(args):
                what = KIND.get(kind, "type %d" % kind)
                if kind == REQUESTS["RTM_GETNSID"] and self.kind.get(fd) == "start":
                    # Inside a partner's namespace: the id it gives the start
                    # namespace, which tells whether the partner's parent is there.
                    self.start_ids[where] += 1
                elif kind == REQUESTS["RTM_GETNSID"]:
                    entry = self.open.get(fd, "") if self.kind.get(fd) == "entry" else ""
                    self.ids_asked[entry_name(entry) if entry else "descriptor %s" % fd] += 1
                    if where != "start":
                        self.ids_elsewhere.append(where)
                elif flags & NLM_F_DUMP == NLM_F_DUMP:
                    self.dumps[where][what] += 1
                elif kind == REQUESTS["RTM_GETLINK"]:
                    self.lookups.append(where)
        super().call(pid, name, args, ret)
        if name == "socket" and ok:
            self.unasked.add(int(ret, 0))
        self.most_sockets = max(self.most_sockets, self.kind_count("socket"))

    def rules(self, entries, namespaces, partners):
        def counted(counter, expected):
            wrong = ["%s %d times" % (key, counter[key]) for key in sorted(set(counter) | set(expected))
                     if counter[key] != expected.get(key, 0)]
            return ", ".join(wrong)

        # An entry that is no namespace file is never opened: an open could
        # act on it (a FIFO, a device, a leased file).
        once = {name: 1 for name in namespaces}
        read = ["start"] + partners
        dump_faults = []
        for where in sorted(set(read) | set(self.dumps)):
            wanted = {"link": 1, "addr": 1, "route": 1} if where in read else {}
            wrong = counted(self.dumps[where], wanted)
            if wrong:
                dump_faults.append("in %s: %s" % (where, wrong))
        # An entry that is no namespace may be asked too: the kernel's answer
        # is what tells it apart.
        asked = collections.Counter({name: count for name, count in self.ids_asked.items()
                                     if name in namespaces or name not in entries or count > 1})
        id_faults = [counted(asked, {name: 1 for name in namespaces})]
        id_faults += ["asked on a socket of %s" % where for where in self.ids_elsewhere]
        id_faults += ["the start namespace's id asked %d times in %s" % (n, where)
                      for where, n in sorted(self.start_ids.items()) if where == "start" or n > 1]
        return [
            ("the namespace directory is opened once",
             "" if self.dir_opens == 1 else "opened %d times" % self.dir_opens),
            ("each namespace entry is opened once, any other entry never", counted(self.entry_opens, once)),
            ("each namespace entry has its id asked once, any other entry at most once, "
             "on a socket of the start namespace; a partner's namespace is asked the start's at most once",
             "; ".join(f for f in id_faults if f)),
            ("only the partners' namespaces are entered, once each, through their first entry",
             counted(self.visits, {name: 1 for name in partners})),
            ("each namespace read gets one link, one address and one route dump", "; ".join(dump_faults)),
            ("no link is looked up alone, as every route's device is in the link dump",
             "" if not self.lookups else "%d lookups, in %s" % (
                 len(self.lookups), ", ".join(sorted(set(self.lookups))))),
            ("every netlink socket carries a request before it is closed",
             "" if not self.idle_sockets else "closed with none: " + ", ".join(self.idle_sockets)),
            ("at most one netlink socket is open at a time",
             "" if self.most_sockets <= 1 else "%d open at once" % self.most_sockets),
            ("at most one entry handle is open at a time", self.failures.get("one-entry", "")),
            ("each entry entered is left for the start namespace", self.failures.get("return", "")),
            ("every descriptor is closed by the end", self.failures.get("closed", "")),
        ]


def main():
    trace, netns_dir, partners = sys.argv[1], sys.argv[2], sys.argv[3:]
    entries = sorted(os.listdir(netns_dir))
    nsfs = os.stat("/proc/self/ns/net").st_dev
    namespaces = [name for name in entries if os.stat(os.path.join(netns_dir, name)).st_dev == nsfs]
    checker = VisitChecker()
    with open(trace, encoding="latin-1") as f:
        for pid, name, args, ret in check_trace.calls(f):
            checker.call(pid, name, args, ret)
    if not checker.ended:
        checker.fail("closed", "the trace has no end of the process")
    failed = False
    for text, fault in checker.rules(entries, namespaces, partners):
        if fault:
            failed = True
            print("FAIL %s: %s" % (text, fault))
        else:
            print("ok   " + text)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
