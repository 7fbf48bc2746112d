"""Reads an strace log of lsnet (-e trace=%file) and prints, for each entry
of the netns directory, whether lsnet opened it and with O_NOCTTY.
    check_opens.py TRACE NETNS_DIR_AS_LSNET_NAMES_IT ENTRY..."""
import re
import sys

OPEN = re.compile(r'^\d+\s+(?:openat\(AT_FDCWD, |open\()"([^"]*)", ([A-Z_|]+)')


def main():
    trace, netns, entries = sys.argv[1], sys.argv[2].rstrip("/") + "/", sys.argv[3:]
    opens = {name: [] for name in entries}
    with open(trace, encoding="latin-1") as f:
        for line in f:
            m = OPEN.match(line)
            if m and m.group(1)[len(netns):] in opens and m.group(1).startswith(netns):
                opens[m.group(1)[len(netns):]].append("O_NOCTTY" in m.group(2).split("|"))
    for name in entries:
        flags = opens[name]
        if not flags:
            print("%s: never opened" % name)
        else:
            times = "once" if len(flags) == 1 else "%d times" % len(flags)
            print("%s: opened %s, %s" % (name, times, "with O_NOCTTY" if all(flags) else "not always with O_NOCTTY"))


if __name__ == "__main__":
    main()
