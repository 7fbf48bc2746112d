# Only namespace files are opened: the FIFO's writer still waits in its
# open after the run, the lease is neither broken nor the run's failure,
# /dev/ptmx makes no new terminal, and the link through a name too long is
# passed over: the report is whole and the status 0. Every entry that is
# opened is opened with O_NOCTTY, so that a terminal put in a namespace's
# place can never become a session leader's.
"$PYTHON" entries.py fifo /run/netns/a-fifo "$SCRATCH/fifo" &
writer=$!
"$PYTHON" entries.py lease /run/netns/b-leased "$SCRATCH/lease" &
holder=$!
# Ready when each has said so and the writer sleeps: in its open, the one
# call after its word.
for _ in $(seq 200); do
  [[ $(cat "$SCRATCH/fifo" 2>/dev/null) == opening && $(cat "$SCRATCH/lease" 2>/dev/null) == held ]] &&
    [[ $(awk '{print $3}' /proc/$writer/stat) == S ]] && break
  sleep 0.05
done
blocked=$(cut -d' ' -f1 /proc/$writer/syscall)
env -i strace -f -qq -o "$SCRATCH/trace" -e trace=%file "$LSNET"
echo "== status $?"
[[ $(cat "$SCRATCH/fifo") == opening && $(cut -d' ' -f1 /proc/$writer/syscall) == "$blocked" ]] &&
  echo "the FIFO's writer still waits in its open" || echo "the FIFO's writer was let through"
kill -USR1 $holder
wait $holder
cat "$SCRATCH/lease"
# Now a reader comes, and the writer goes on (read and write: an open that
# never waits, should the writer have gone already).
exec 3<>/run/netns/a-fifo
wait $writer
exec 3<&-
cat "$SCRATCH/fifo"
(cd /run/netns && "$PYTHON" "$CASE_DIR/check_opens.py" "$SCRATCH/trace" /var/run/netns *)
