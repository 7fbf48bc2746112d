# Whatever the address-space limit, the run ends with status 0 or 1: where
# memory ran out, after what it had earned, with "out of memory". (Even the
# exception that says memory ran out needs memory, which the C++ runtime
# may not have found at start-up.) The dynamically linked build.
. ./sweep.sh "$LSNET"
