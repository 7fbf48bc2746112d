# A link dump that stays interrupted on every attempt. strace holds lsnet
# for 2 s at the end of each of its first four sendto calls, which are the
# four attempts of the start namespace's link dump: the kernel has built the
# first datagram of the answer during the call, and builds the next one only
# when lsnet reads on. In each hold a burst of links is added and removed,
# so every attempt's later datagrams carry NLM_F_DUMP_INTR. The bursts are
# over before the fourth hold ends, and each leaves no link behind, so the
# fourth attempt's answer, taken as it came, lists every link: the report
# is the one an undisturbed run writes, status 1, and one line on standard
# error says that the links may be incomplete. No later query is held (the
# address dumps and the route dump come after the fourth sendto).
burst() {
  for i in 1 2 3 4 5; do echo "link add gone$i type ifb"; echo "link del gone$i"; done |
    ip -batch - && date +%s.%N >>"$SCRATCH/bursts"
}
# The bursts keep to a fixed schedule from the start, 0.5 s into each hold
# (a burst takes 0.1 to 0.4 s), not to pauses after the one before.
start=$EPOCHREALTIME
(for at in 0.5 2.5 4.5 6.5; do
   "$PYTHON" -c "import sys, time; time.sleep(max(0, $start + $at - time.time()))"; burst
 done) &
churn=$!
strace -f -ttt -o "$SCRATCH/trace" -e trace=sendto -e inject=sendto:delay_exit=2000000:when=1..4 \
  env -i "$LSNET" >"$SCRATCH/report"
echo "status $?"
wait $churn
env -i "$LSNET" >"$SCRATCH/calm"
head -n 1 "$SCRATCH/report"
echo "link blocks: $(grep -c '^[^ ].* \(UP\|DOWN\)$' "$SCRATCH/report")"
echo "links left from the churn: $(grep -c '^gone' "$SCRATCH/report" || true)"
echo "early end: $(grep -c '^Error' "$SCRATCH/report" || true)"
if cmp -s "$SCRATCH/report" "$SCRATCH/calm"; then echo "same as an undisturbed run: yes"; else echo "same as an undisturbed run: no"; fi
# When the bursts fell, against the held sendto calls: for a failure's cause.
"$PYTHON" - "$SCRATCH/trace" "$SCRATCH/bursts" >>"$NOTES" <<'PY'
import re, sys
sends = [float(m.group(1)) for m in (re.match(r"^\d+\s+([0-9.]+) sendto\(", l) for l in open(sys.argv[1])) if m]
bursts = [float(l) for l in open(sys.argv[2])]
t0 = sends[0] if sends else 0.0
print("held sendto calls began at (s): " + " ".join("%.2f" % (s - t0) for s in sends[:4]))
print("bursts ended at (s): " + " ".join("%.2f" % (b - t0) for b in bursts))
PY
