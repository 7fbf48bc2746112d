# The address-space limit raised in steps of 20 KiB, from below what the
# program needs to start up to 8 MiB, over the binary $1. The runs below the
# smallest limit that starts the program are passed over: those that end in
# the loader (status 127, "error while loading shared libraries" or, a
# little higher, "cannot allocate TLS data structures"), and with
# $2 = static, where the C library starts up inside the program and fails
# by a signal, every run before the first that ends with status 0 or 1.
# From there on every run ends with status 0 or 1, never by a signal; a run
# that ran out of memory says so last on standard error, after lines of the
# whole run's, and has written the start of the whole report. A run with
# status 0 wrote it whole.
lsnet=$1
env -i "$lsnet" >"$SCRATCH/whole" 2>"$SCRATCH/whole.err"
limits=() statuses=()
first=0
for kib in $(seq 600 20 8192); do
  { (ulimit -v "$kib"; exec -c "$lsnet" >"$SCRATCH/out.$kib" 2>"$SCRATCH/err.$kib"); } 2>/dev/null
  status=$?
  limits+=("$kib") statuses+=("$status")
  if [[ $2 == static ]]; then
    ((first == 0 && (status == 0 || status == 1))) && first=$kib
  elif ((status == 127)) && grep -qE "error while loading shared libraries|cannot allocate TLS" "$SCRATCH/err.$kib"; then
    first=$((kib + 20))
  fi
done
bad=0 short=0
for i in "${!limits[@]}"; do
  kib=${limits[i]} status=${statuses[i]} out=$SCRATCH/out.$kib err=$SCRATCH/err.$kib
  ((first > 0 && kib >= first)) || continue
  if ((status == 0)); then
    cmp -s "$SCRATCH/whole" "$out" || { echo "at $kib KiB status 0 without the whole report"; bad=1; }
  elif ((status == 1)); then
    short=$((short + 1))
    if [[ $(tail -n 1 "$err") != "out of memory" ]]; then
      echo "at $kib KiB status 1 without \"out of memory\" last:"; cat "$err"; bad=1
    elif ! head -n -1 "$err" | cmp -s - <(head -c "$(($(stat -c %s "$err") - 14))" "$SCRATCH/whole.err"); then
      echo "at $kib KiB lines on standard error that the whole run has not:"; cat "$err"; bad=1
    fi
    cmp -s <(head -c "$(stat -c %s "$out")" "$SCRATCH/whole") "$out" ||
      { echo "at $kib KiB the output is not the start of the whole report"; bad=1; }
  else
    echo "at $kib KiB status $status: $(head -c 200 "$err")"; bad=1
  fi
done
((first > 0)) || echo "the program never started"
echo "started at $first KiB; $short limits ran out of memory" >>"$NOTES"
((short > 0)) && echo "some limits ran out of memory, each saying so after what it had" ||
  echo "no limit ran out of memory"
((bad)) || echo "from the first start to 8 MiB: status 0 or 1 at every limit, never a signal"
