# lsnet as PID 1 of a PID namespace of its own, under the outer /proc, as
# `nsenter -p` or a container runtime starts it: its own process numbers
# name another process there, or none. The start namespace must still be
# the thread's own, so the report is the one a plain run gives: the
# partner's block, and the start namespace's addresses and routes.
unshare --pid --fork -- env -i "$LSNET"
