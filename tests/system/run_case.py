#!/usr/bin/env python3
"""Runs one system case: a fixture built with ip inside private mount and
network namespaces, then the real binary, compared byte for byte.

A case is a directory holding
  setup.sh         bash, run inside the namespaces to build the fixture
  run.sh           bash, runs "$LSNET" the way the case needs (env, pty, redirects);
                   its standard output and error are what is compared
  expected.stdout  expected.stderr  expected.status   (missing = empty / 0)

Inside the namespaces /run is a fresh tmpfs holding an empty tmpfs on
/run/netns, so the host's named namespaces are neither seen nor touched.
"$PTY" runs a command with its standard output on a pseudo-terminal.

Exit status 77 (skipped) when not root or when namespaces cannot be made.
"""
import os
import subprocess
import sys
import tempfile

SKIP = 77
HERE = os.path.dirname(os.path.abspath(__file__))

INNER = r'''
set -e
mount -t tmpfs lsnet-run /run
mkdir /run/netns
mount -t tmpfs lsnet-netns /run/netns
cd "$CASE_DIR"
if [ -f setup.sh ]; then . ./setup.sh >"$OUT_DIR/setup.log" 2>&1; fi
set +e
. ./run.sh >"$OUT_DIR/stdout" 2>"$OUT_DIR/stderr" </dev/null
echo $? >"$OUT_DIR/status"
'''


def read(path, default=b""):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return default


def main():
    update = "--update" in sys.argv
    args = [a for a in sys.argv[1:] if a != "--update"]
    lsnet, case_dir = os.path.abspath(args[0]), os.path.abspath(args[1])
    if os.geteuid() != 0:
        print("SKIPPED: system cases need root")
        return SKIP
    if subprocess.run(["unshare", "--mount", "--net", "true"], capture_output=True).returncode != 0:
        print("SKIPPED: cannot unshare mount and network namespaces")
        return SKIP
    with tempfile.TemporaryDirectory(prefix="lsnet-case-") as out:
        env = {
            "PATH": "/usr/sbin:/usr/bin:/sbin:/bin",
            "LSNET": lsnet,
            "PTY": sys.executable + " " + os.path.join(HERE, "pty_run.py"),
            "CASE_DIR": case_dir,
            "OUT_DIR": out,
        }
        proc = subprocess.run(
            ["unshare", "--mount", "--net", "--propagation", "private", "bash", "-c", INNER],
            env=env, capture_output=True, timeout=120)
        if proc.returncode != 0:
            sys.stdout.write("fixture failed (%d): %s\n%s" % (
                proc.returncode, proc.stderr.decode(errors="replace"),
                read(os.path.join(out, "setup.log")).decode(errors="replace")))
            return 1
        got = {
            "stdout": read(os.path.join(out, "stdout")),
            "stderr": read(os.path.join(out, "stderr")),
            "status": read(os.path.join(out, "status")).strip() or b"0",
        }
    failed = False
    for name, actual in got.items():
        path = os.path.join(case_dir, "expected." + name)
        expected = read(path, b"0" if name == "status" else b"")
        if name == "status":
            expected = expected.strip()
        if actual == expected:
            continue
        if update:
            with open(path, "wb") as f:
                f.write(actual + (b"\n" if name == "status" else b""))
            print("updated", path)
            continue
        failed = True
        print("--- %s differs\nexpected: %r\nactual:   %r" % (name, expected, actual))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
