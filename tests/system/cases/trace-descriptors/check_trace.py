#!/usr/bin/env python3
"""Reads an `strace -f` log of one lsnet run and checks how it handles its
descriptors and its namespace changes. Prints one line per rule, "ok RULE"
or "FAIL RULE: what broke it", and exits 1 when any rule failed.

Descriptors are followed from the calls that make them (open, openat,
socket, dup, fcntl F_DUPFD, pipe, ...) to the calls that end them (close,
close_range, dup2 over them). Namespace files are the start namespace's
(/proc/.../ns/net) and the entries of the named-namespace directory.
"""
import re
import sys

NETNS_DIRS = ("/var/run/netns/", "/run/netns/")
START_NS = re.compile(r"^/proc/[^/]+/(task/[^/]+/)?ns/net$")
CALL = re.compile(r"^(\d+)\s+(\w+)\((.*)\)\s+=\s+(-?\d+|\?|0x[0-9a-f]+)(.*)$")
STRING = re.compile(r'"((?:[^"\\]|\\.)*)"')

# Calls that give back one new descriptor.
MAKES_FD = {"open", "openat", "openat2", "creat", "socket", "accept", "accept4", "dup",
            "eventfd", "eventfd2", "epoll_create", "epoll_create1", "memfd_create",
            "signalfd", "signalfd4", "timerfd_create", "inotify_init", "inotify_init1",
            "pidfd_open", "pidfd_getfd", "fanotify_init", "open_by_handle_at",
            "perf_event_open", "userfaultfd", "io_uring_setup", "memfd_secret"}
# Calls that give back two, in an array that is their first argument.
MAKES_PAIR = {"pipe", "pipe2", "socketpair"}
WRITES = {"write", "writev", "pwrite64", "pwritev", "pwritev2", "sendfile", "splice",
          "copy_file_range", "vmsplice"}
SOCKET_USES = {"sendto", "sendmsg", "recvfrom", "recvmsg", "bind", "connect", "getsockname",
               "setsockopt", "getsockopt", "sendmmsg", "recvmmsg"}
# Calls whose first argument is a descriptor that must be open.
FIRST_ARG_FD = {"close", "read", "readv", "pread64", "fstat", "newfstatat", "fstatfs",
                "getdents", "getdents64", "lseek", "ioctl", "fcntl", "setns", "dup", "dup2",
                "dup3", "fsync", "ftruncate", "fchdir", "fchmod", "fchown", "fadvise64",
                "statx", "faccessat", "faccessat2", "readlinkat", "unlinkat", "mkdirat",
                "openat", "openat2"} | WRITES | SOCKET_USES
AT_FDCWD_CALLS = {"newfstatat", "statx", "faccessat", "faccessat2", "readlinkat",
                  "unlinkat", "mkdirat", "openat", "openat2"}


def unescape(text):
    return text.encode("latin-1", "backslashreplace").decode("unicode_escape")


def calls(lines):
    """Yields (pid, name, args, ret) for finished calls, joining the halves
    that strace splits when another process interrupts a call."""
    pending = {}
    for line in lines:
        line = line.rstrip("\n")
        m = re.match(r"^(\d+)\s+(.*)$", line)
        if not m:
            continue
        pid, rest = m.groups()
        if rest.endswith("<unfinished ...>"):
            pending[pid] = rest[: -len("<unfinished ...>")].rstrip()
            continue
        resumed = re.match(r"^<\.\.\. \w+ resumed>(.*)$", rest)
        if resumed:
            rest = pending.pop(pid, "") + resumed.group(1)
        if rest.startswith("+++") or rest.startswith("---"):
            yield pid, rest, "", None
            continue
        c = CALL.match(pid + " " + rest)
        if c:
            yield c.group(1), c.group(2), c.group(3), c.group(4)


class Checker:
    def __init__(self):
        self.failures = {}
        self.open = {0: "stdin", 1: "stdout", 2: "stderr"}  # fd -> what it is
        self.kind = {0: "std", 1: "std", 2: "std"}          # fd -> std|start|entry|dir|socket|other
        self.socket_ns = {}                                 # socket fd -> namespace it was made in
        self.start_fds = set()
        self.start_opens = 0
        self.where = "start"           # the namespace the thread is in
        self.entered = None            # entry handle path while inside an entry
        self.pids = set()
        self.entries_entered = 0
        self.ended = False
        self.execs = 0

    def fail(self, rule, detail):
        self.failures.setdefault(rule, detail)

    def leave_check(self, what):
        if self.entered is not None:
            self.fail("return", "%s while still in %s" % (what, self.entered))

    def forget(self, fd):
        self.open.pop(fd, None)
        self.kind.pop(fd, None)
        self.socket_ns.pop(fd, None)
        self.start_fds.discard(fd)

    def add(self, fd, kind, what, cloexec):
        if fd in self.open:
            self.fail("tracking", "descriptor %d made while open as %s" % (fd, self.open[fd]))
        if not cloexec:
            self.fail("cloexec", "%s (descriptor %d) made without close-on-exec" % (what, fd))
        if kind == "entry":
            others = [self.open[f] for f, k in self.kind.items() if k == "entry"]
            if others:
                self.fail("one-entry", "%s opened while %s is open" % (what, others[0]))
            self.leave_check("entry %s opened" % what)
        if kind == "dir":
            self.leave_check("the namespace directory read")
        self.open[fd] = what
        self.kind[fd] = kind
        if kind == "socket":
            self.socket_ns[fd] = self.where

    def call(self, pid, name, args, ret):
        self.pids.add(pid)
        if name.startswith("+++"):
            self.end()
            return
        if name.startswith("---"):
            return
        argv = [a.strip() for a in args.split(",")]
        ok = ret is not None and ret != "?" and not ret.startswith("-")
        value = int(ret, 0) if ok else -1

        if name == "execve":
            self.execs += 1
        if name in ("clone", "clone3", "fork", "vfork") or self.execs > 1:
            self.fail("one-process", "%s called" % name)
        if name in FIRST_ARG_FD and argv and argv[0].lstrip("-").isdigit():
            fd = int(argv[0])
            if fd not in self.open:
                self.fail("known-fd", "%s on descriptor %d, which is not open" % (name, fd))
        elif name in FIRST_ARG_FD and argv and argv[0] != "AT_FDCWD" and name in AT_FDCWD_CALLS:
            self.fail("known-fd", "%s on %s" % (name, argv[0]))

        if name in WRITES and argv and argv[0] not in ("1", "2"):
            self.fail("writes", "%s to descriptor %s" % (name, argv[0]))
        if name in SOCKET_USES and argv and argv[0].isdigit():
            fd = int(argv[0])
            made_in = self.socket_ns.get(fd)
            if made_in is not None and made_in != self.where:
                self.fail("socket-namespace", "socket %d made in %s, used by %s in %s" % (
                    fd, made_in, name, self.where))

        if name in ("open", "openat", "openat2", "creat") and ok:
            strings = STRING.findall(args)
            path = unescape(strings[0]) if strings else "?"
            cloexec = "O_CLOEXEC" in args
            if START_NS.match(path):
                if self.kind_count("entry") or self.entries_entered:
                    self.fail("start-first", "start namespace opened after the entries")
                self.start_opens += 1
                self.add(value, "start", path, cloexec)
                self.start_fds.add(value)
            elif path.rstrip("/") + "/" in NETNS_DIRS:
                self.add(value, "dir", path, cloexec)
            elif path.startswith(NETNS_DIRS):
                self.add(value, "entry", path, cloexec)
            else:
                self.add(value, "other", path, cloexec)
        elif name in ("socket", "accept", "accept4") and ok:
            self.add(value, "socket", "a socket", "SOCK_CLOEXEC" in args)
        elif name in MAKES_PAIR and ok:
            fds = [int(x) for x in re.findall(r"\d+", args.split("]")[0])]
            for fd in fds:
                self.add(fd, "other", name, "CLOEXEC" in args)
        elif name == "dup" and ok:
            self.add(value, self.kind.get(int(argv[0]), "other"), "dup of " + argv[0], False)
        elif name in ("dup2", "dup3") and ok:
            self.forget(value)
            self.add(value, self.kind.get(int(argv[0]), "other"), "dup of " + argv[0],
                     "O_CLOEXEC" in args)
        elif name == "fcntl" and ok and len(argv) > 1 and argv[1].startswith("F_DUPFD"):
            self.add(value, self.kind.get(int(argv[0]), "other"), "dup of " + argv[0],
                     argv[1] == "F_DUPFD_CLOEXEC")
        elif name in MAKES_FD and ok:
            self.add(value, "other", name, "CLOEXEC" in args)
        elif name == "close" and ok:
            self.forget(int(argv[0]))
        elif name == "close_range" and ok and "CLOSE_RANGE_CLOEXEC" not in args:
            first, last = int(argv[0]), int(argv[1].replace("~0U", str(2**32 - 1)), 0)
            for fd in [f for f in self.open if first <= f <= last]:
                self.forget(fd)
        elif name == "setns":
            fd = int(argv[0])
            kind = self.kind.get(fd)
            if kind == "entry" and ok:
                self.leave_check("entry %s entered" % self.open[fd])
                self.where = self.open[fd]
                self.entered = self.open[fd]
                self.entries_entered += 1
            elif kind == "start":
                if not ok:
                    self.fail("return", "setns back to the start namespace failed: " + ret)
                else:
                    self.where = "start"
                    self.entered = None
            elif kind != "entry":
                self.fail("return", "setns on descriptor %d (%s)" % (fd, self.open.get(fd)))
        elif name == "exit_group":
            self.end()

    def kind_count(self, kind):
        return sum(1 for k in self.kind.values() if k == kind)

    def end(self):
        if self.ended:
            return
        self.ended = True
        self.leave_check("the process ended")
        left = {fd: what for fd, what in self.open.items() if fd > 2}
        if left:
            self.fail("closed", "open at the end: " + ", ".join(
                "%d %s" % (fd, left[fd]) for fd in sorted(left)))

    def verdict(self):
        if not self.ended:
            self.fail("closed", "the trace has no end of the process")
        if len(self.pids) != 1:
            self.fail("one-process", "%d processes or threads in the trace" % len(self.pids))
        if self.start_opens != 1:
            self.fail("start-first", "start namespace opened %d times" % self.start_opens)
        if self.entries_entered == 0:
            self.fail("exercised", "no named namespace was entered")
        rules = [
            ("exercised", "named namespaces were entered"),
            ("one-process", "one process, no thread or child"),
            ("start-first", "the start namespace is opened once, before any entry"),
            ("cloexec", "every descriptor is made close-on-exec"),
            ("one-entry", "at most one entry handle is open at a time"),
            ("return", "each entry entered is left for the start namespace before the next "
                       "entry, the next directory scan or the end"),
            ("socket-namespace", "each socket is used only in the namespace it was made in"),
            ("known-fd", "no call on a descriptor that is not open"),
            ("closed", "every socket and namespace file is closed; at the end only 0, 1, 2 are open"),
            ("writes", "writes go to descriptors 1 and 2 only"),
            ("tracking", "no descriptor is made twice without a close between"),
        ]
        for rule, text in rules:
            if rule in self.failures:
                print("FAIL %s: %s" % (text, self.failures[rule]))
            else:
                print("ok   " + text)
        return 1 if self.failures else 0


def main():
    checker = Checker()
    with open(sys.argv[1], encoding="latin-1") as f:
        for pid, name, args, ret in calls(f):
            checker.call(pid, name, args, ret)
    return checker.verdict()


if __name__ == "__main__":
    sys.exit(main())
