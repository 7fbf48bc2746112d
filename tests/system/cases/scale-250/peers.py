#!/usr/bin/env python3
"""The fixture of this case and the check of its report, kept together so
they cannot drift apart.

    peers.py batch    ip -batch commands: 250 named namespaces, and 250 veth
                      links here, each with its partner in one of them
    peers.py check R  reads report R and prints a short verdict

Link vNNN's partner eNNN lives in namespace nMMM with MMM = NNN * 101 mod
250, so the name order of the namespaces is not the order of the links and
each search stops at a different place in the directory.
"""
import sys

COUNT = 250


def namespace_of(i):
    return "n%03d" % (i * 101 % COUNT)


def batch():
    for i in range(COUNT):
        print("netns add " + namespace_of(i))
    for i in range(COUNT):
        print("link add v%03d address 02:00:00:00:%02x:%02x type veth peer name e%03d netns %s"
              % (i, 7 + (i >> 8), i & 255, i, namespace_of(i)))


def blocks(report):
    """The report's blocks: lists of lines, each block ended by a blank line."""
    block = []
    for line in report.split("\n"):
        if line:
            block.append(line)
        elif block:
            yield block
            block = []
    if block:
        yield block


def check(path):
    with open(path, encoding="utf-8") as f:
        report = f.read()
    veths, right, problems = 0, 0, []
    for block in blocks(report):
        name = block[0].split(" ")[0]
        if "   Veth interface" not in block:
            continue
        veths += 1
        i = int(name[1:])
        ns, partner = namespace_of(i), "e%03d" % i
        want = ["   Peer in namespace: %s as %s" % (ns, partner),
                "   Interfaces in namespace: " + ns,
                "     lo DOWN",
                "     %s DOWN" % partner]
        peer_lines = [line for line in block if "Peer" in line]
        at = block.index(want[0]) if want[0] in block else -1
        if len(peer_lines) == 1 and at >= 0 and block[at:at + 4] == want and len(block) == at + 4:
            right += 1
        elif len(problems) < 5:
            problems.append("%s: %s" % (name, " | ".join(block[1:])))
    print("veth links: %d" % veths)
    print("partners found in the right namespace: %d" % right)
    print("route section last: %s" % ("yes" if report.endswith("Routes in main namespace:\n\n") else "no"))
    for p in problems:
        print("wrong: " + p)
    return 0 if veths == right == COUNT and not problems else 1


if __name__ == "__main__":
    if sys.argv[1] == "batch":
        batch()
    else:
        sys.exit(check(sys.argv[2]))
