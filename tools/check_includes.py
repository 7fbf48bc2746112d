#!/usr/bin/env python3
"""Checks every #include under src/ against the layout table of
doc/developers.md, the one place that says which folder may include what.

    tools/check_includes.py [ROOT]

The table's rows name a folder (`src/NAME/`) or a file (`src/main.cpp`); its
"may include" column lists, in backticks, the project's folders (`netparse/`)
or single headers (`netstate/kernel.h`) that it may include, or says "all of
them"; its "system headers" column says "any", or lists in backticks the
patterns (`<linux/*.h>`) that a C or system header must match, the headers of
the C++ library (no ".h") being always allowed. A folder may always include
its own headers.

A row holds for every header a file sees, not only for those it names: the
includes of a project header from another folder (found under src/) count
as the including file's own, as far down as they go, and the report of one
it was not allowed names the chain of includes through which it came. Prints
each include that the table does not allow, and exits 1 if there is any.
"""
import fnmatch
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
TICKED = re.compile(r"`([^`]+)`")


def read_table(path):
    """Rows of the table whose header has "may include": place -> (allowed
    project headers or None for all, system patterns or None for any)."""
    rows = {}
    columns = None
    with open(path, encoding="utf-8") as f:
        for line in f:
            if not line.startswith("|"):
                columns = None
                continue
            cells = [c.strip() for c in line.strip().strip("|").split("|")]
            if columns is None:
                if "may include" in cells:
                    columns = cells
                continue
            if set("".join(cells)) <= set("-: "):
                continue
            row = dict(zip(columns, cells))
            place = TICKED.findall(row[columns[0]])
            if not place:
                continue
            project = row.get("may include", "")
            system = row.get("system headers", "any")
            rows[place[0].removeprefix("src/")] = (
                None if "all of them" in project else TICKED.findall(project),
                None if system.strip() == "any" else TICKED.findall(system),
            )
    return rows


def allowed_project(header, own_folder, allowed):
    if allowed is None or header.startswith(own_folder):
        return True
    return any(header == a or (a.endswith("/") and header.startswith(a)) for a in allowed)


def allowed_system(header, patterns):
    if patterns is None or "." not in header:
        return True
    return any(fnmatch.fnmatch("<%s>" % header, p) for p in patterns)


def read_includes(path):
    """The includes of a file: (line number, quoted?, header) in order."""
    found = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if m:
                found.append((number, m.group(1) == '"', m.group(2)))
    return found


def spelled(quoted, header):
    return '"%s"' % header if quoted else "<%s>" % header


def seen_includes(src, rel, own, includes_of):
    """Every include that rel sees, each once: (line in rel, quoted?, header,
    chain), the chain being the (project header, line) pairs through which
    it came, empty for rel's own includes. Headers of rel's own folder are
    not entered: they are checked themselves, under the same row."""
    seen = []
    done = set()
    queue = [(number, quoted, header, ()) for number, quoted, header in includes_of(rel)]
    while queue:
        number, quoted, header, chain = queue.pop(0)
        if (quoted, header) in done:
            continue
        done.add((quoted, header))
        seen.append((number, quoted, header, chain))
        if quoted and not header.startswith(own) and os.path.isfile(os.path.join(src, header)):
            for line, q, h in includes_of(header):
                queue.append((number, q, h, chain + ((header, line),)))
    return seen


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    rows = read_table(os.path.join(root, "doc", "developers.md"))
    if not rows:
        print("includes: no layout table found in doc/developers.md")
        return 1
    found = []
    src = os.path.join(root, "src")
    cache = {}

    def includes_of(rel):
        if rel not in cache:
            cache[rel] = read_includes(os.path.join(src, rel))
        return cache[rel]

    for folder, _, files in sorted(os.walk(src)):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp", ".inc")):
                continue
            rel = os.path.relpath(os.path.join(folder, name), src)
            own = os.path.dirname(rel) + "/" if os.path.dirname(rel) else rel
            rule = rows.get(own) or rows.get(rel)
            if rule is None:
                found.append("%s: not in the layout table" % rel)
                continue
            project, system = rule
            for number, quoted, header, chain in seen_includes(src, rel, own, includes_of):
                ok = allowed_project(header, own, project) if quoted else allowed_system(header, system)
                if ok:
                    continue
                through = ""
                if chain:
                    through = ", seen through %s," % " > ".join("%s:%d" % step for step in chain)
                found.append("src/%s:%d: #include %s%s is not allowed in %s" % (
                    rel, number, spelled(quoted, header), through, own))
    for line in found:
        print("includes:", line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
