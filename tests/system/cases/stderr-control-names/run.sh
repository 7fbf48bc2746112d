# A partner search that fails for that namespace names it on standard
# error, which is for people and log collectors: its controls are shown as
# "?" there whatever standard error is, so the message stays one line,
# while standard output keeps the name's raw bytes. The failure: at a limit
# of 5 descriptors the start namespace (3) and the socket on which the
# entries' ids are asked (4) leave none for the entry's open (EMFILE). Run
# once with standard error into the case's file, once into a pipe. The
# static build opens nothing before main (exec -c: no env(1), which would
# need the loader's descriptors).
echo "== standard error into a file"
(ulimit -n 5; exec -c "$LSNET_STATIC")
echo "== status $?"
echo "== standard error into a pipe"
(exec 2>&1 >/dev/null; ulimit -n 5; exec -c "$LSNET_STATIC") | cat
echo "== status ${PIPESTATUS[0]}"
