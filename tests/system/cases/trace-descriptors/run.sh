# Every call that makes, uses or ends a descriptor, and every namespace
# change; the checker prints one verdict line per rule.
env -i strace -f -o "$SCRATCH/trace" -s 256 -e trace=%desc,%network,%process,setns,close_range \
  "$LSNET" >"$SCRATCH/report"
echo "status $?"
grep -E '^[^ ]|Peer' "$SCRATCH/report"
"$PYTHON" check_trace.py "$SCRATCH/trace"
echo "checker status $?"
