# Raises the address-space limit step by step, from below what the C
# library needs to start up, until the report is whole. In between, where
# the program starts but its memory runs out, it must write what it had
# formatted, say so and end with status 1: never abort or crash. (A limit
# too small for the start-up itself kills the process before main; those
# are passed over until the program has once started.)
env -i "$LSNET" -iface veth0 >"$SCRATCH/whole"
window=0 started=0 crashed=0
for kib in $(seq 1000 500 80000); do
  { (ulimit -v "$kib"; exec -c "$LSNET" -iface veth0 >"$SCRATCH/out" 2>"$SCRATCH/err"); } 2>/dev/null
  status=$?
  if ((status == 0)); then break; fi
  [[ -s $SCRATCH/out || $status == 1 ]] && started=1
  if ((status == 134 || (started && status != 1))); then
    echo "status $status at ${kib} KiB"; crashed=1
  fi
  if ((status == 1)) && [[ $(cat "$SCRATCH/err") == "out of memory" ]]; then
    cmp -s <(head -c "$(stat -c %s "$SCRATCH/out")" "$SCRATCH/whole") "$SCRATCH/out" ||
      echo "at ${kib} KiB the output is not the start of the whole report"
    # The last such limit is the one closest to a whole report: it shows
    # what was formatted before memory ran out.
    window=1
    cp "$SCRATCH/out" "$SCRATCH/last"
  fi
done
if ((window)); then
  echo "out of memory, status 1, at the largest such limit after:"
  cat "$SCRATCH/last"
else
  echo "no limit ran out of memory without aborting"
fi
((crashed)) || echo "no abort or crash"
