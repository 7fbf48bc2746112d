#!/usr/bin/env python3
"""tools/check_includes.py over small trees of its own: a layout table of
three folders, and files whose includes the table allows or not, directly or
through another folder's header.

    check_includes.py CHECKER
"""
import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = None

TABLE = """\
| folder | what it holds | may include | system headers |
|---|---|---|---|
| `src/low/` | the bottom | nothing of the project | the C++ library |
| `src/mid/` | the middle, with a seam | `low/` | any |
| `src/top/` | the users of the seam | `low/`, `mid/seam.h` | the C++ library |
"""

# The seam is allowed to top/, and brings a header of its folder that top/
# may not include, which in turn brings a system header that top/ may not
# see. top/user.cpp sees both only through top/user.h, its own folder's.
TREE = {
    "low/a.h": "#include <vector>\n",
    "mid/seam.h": '#include <string>\n#include "mid/inner.h"\n',
    "mid/inner.h": '#include <unistd.h>\n#include "low/a.h"\n#include "mid/seam.h"\n',
    "top/user.h": '#pragma once\n#include "low/a.h"\n#include "mid/seam.h"\n',
    "top/user.cpp": '#include "top/user.h"\n',
}


def run(tree):
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, "doc"))
        with open(os.path.join(root, "doc", "developers.md"), "w", encoding="utf-8") as f:
            f.write(TABLE)
        for rel, text in tree.items():
            path = os.path.join(root, "src", rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        done = subprocess.run([sys.executable, CHECKER, root], capture_output=True, text=True, check=False)
        return done.returncode, done.stdout.splitlines()


class CheckIncludes(unittest.TestCase):
    def test_rules_hold_for_what_a_file_sees(self):
        seen_inner = ('includes: src/top/user.h:3: #include "mid/inner.h", seen through mid/seam.h:2, '
                      "is not allowed in top/")
        seen_unistd = ("includes: src/top/user.h:3: #include <unistd.h>, seen through mid/seam.h:2 > "
                       "mid/inner.h:1, is not allowed in top/")
        cases = [
            ("each header seen through the seam, once, with its chain", {}, 1, [seen_inner, seen_unistd]),
            ("a seam that brings nothing else passes",
             {"mid/seam.h": "#include <string>\n"}, 0, []),
            ("a named header is reported without a chain",
             {"mid/seam.h": "#include <string>\n", "top/user.cpp": '#include "top/user.h"\n#include <fcntl.h>\n'},
             1, ["includes: src/top/user.cpp:2: #include <fcntl.h> is not allowed in top/"]),
            ("a folder not in the table", {"mid/seam.h": "\n", "side/x.h": "\n"}, 1,
             ["includes: side/x.h: not in the layout table"]),
        ]
        for why, change, status, lines in cases:
            with self.subTest(why):
                tree = dict(TREE)
                tree.update(change)
                self.assertEqual(run(tree), (status, lines))


if __name__ == "__main__":
    CHECKER = sys.argv.pop(1)
    unittest.main()
