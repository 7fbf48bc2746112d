#!/usr/bin/env python3
"""Reads an `strace -f -e trace=socket,write` log of one lsnet run whose
standard output lost its reader, and prints what happened after the first
write to descriptor 1 that failed with EPIPE: whether there was one, and
whether any socket was made or anything written to descriptor 1 after it.
The numbers themselves go to the file given second (they depend on the
machine: how far lsnet got before the reader left)."""
import re
import sys

CALL = re.compile(r"^(\d+)\s+(socket|write)\((\d+|AF_\w+)?")

with open(sys.argv[1], encoding="latin-1") as f:
    lines = f.read().splitlines()
failed_at = None
sockets_before = sockets_after = writes_after = 0
for i, line in enumerate(lines):
    m = CALL.match(line)
    if not m:
        continue
    name, first = m.group(2), m.group(3)
    if failed_at is None:
        if name == "socket":
            sockets_before += 1
        elif name == "write" and first == "1" and "= -1 EPIPE" in line:
            failed_at = i
        continue
    if name == "socket":
        sockets_after += 1
    elif name == "write" and first == "1":
        writes_after += 1
print("a write to standard output failed with EPIPE: %s" % ("yes" if failed_at is not None else "no"))
if failed_at is not None:
    print("no socket made after it: %s" % ("yes" if sockets_after == 0 else "no"))
    print("nothing written to standard output after it: %s" % ("yes" if writes_after == 0 else "no"))
with open(sys.argv[2], "a") as notes:
    notes.write("sockets before the failed write: %d, after it: %d\n" % (sockets_before, sockets_after))
