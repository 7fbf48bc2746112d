"""Exits 1 when a line of the report has none of the report's shapes, and
prints "lost" when a block of a link with fixed addresses (stableN, fillN)
lacks one of them."""
import re
import sys

SHAPES = [re.compile(p) for p in (
    rb"",
    rb"[^ ].* ( [0-9a-f]{2}(:[0-9a-f]{2})*)? [0-9]+ (UP|DOWN)",   # link line
    rb"   [0-9.]+/[0-9]+",                                        # address line
    rb"   Veth interface",
    rb"   Could not scan netns dir",
    rb"   Peer in namespace: \S+ as \S+",
    rb"      [0-9.]+/[0-9]+",
    rb"   Interfaces in namespace: \S+",
    rb"     \S+ (UP|DOWN)",
    rb"        [0-9.]+/[0-9]+",
    rb"   Routes in namespace: \S+",
    rb"     [0-9.]+/[0-9]+ (via [0-9.]+)? (dev \S+)? (src [0-9.]+)?",
    rb"   Peer not found \xe2\x80\x94 may be deleted or hidden",
    rb"Routes in main namespace:",
    rb"  [0-9.]+/[0-9]+ (via [0-9.]+)? (dev \S+)? (src [0-9.]+)?",
)]

with open(sys.argv[1], "rb") as f:
    report = f.read()
bad = [line for line in report.split(b"\n")[:-1] if not any(s.fullmatch(line) for s in SHAPES)]
lines = report.split(b"\n")
blocks = {}
for i, line in enumerate(lines):
    m = re.match(rb"(stable|fill)([0-9]+) ", line)
    if m:
        j = i + 1
        while j < len(lines) and lines[j].startswith(b"   "):
            j += 1
        blocks[m.group(0)] = lines[i + 1:j]
for name, body in blocks.items():
    n = int(re.search(rb"[0-9]+", name).group(0))
    want = ([b"   10.50.%d.1/24" % n] if name.startswith(b"stable") else
            [b"   10.60.%d.%d/32" % (n // 100, n % 100 + 1), b"   10.61.%d.%d/32" % (n // 100, n % 100 + 1)])
    if not all(w in body for w in want):
        print("lost")
        break
for line in bad[:5]:
    print("malformed:", line)
sys.exit(1 if bad or not report.endswith(b"\n\n") else 0)
