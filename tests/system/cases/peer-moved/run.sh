# strace holds lsnet for a second at its first getdents64, the read of the
# netns directory, which comes after the link dump and before any visit;
# while it is held, the pair is changed with ip. The trace's line for the
# call appears as the call is entered, so the change waits for it, not for
# a time. First eth0 moves from blue to green: the visit of blue does not
# find it, veth0 is asked for again, and eth0 is found in green (where it
# is down, as a moved link is). Then the pair is deleted: the partner is
# rightly not found and the status stays 0.
held() {  # $1: the command that changes the pair while lsnet is held
  rm -f "$SCRATCH/trace"
  env -i strace -o "$SCRATCH/trace" -e trace=getdents64 -e inject=getdents64:delay_enter=1000000:when=1 \
    "$LSNET" >"$SCRATCH/report" 2>"$SCRATCH/err" &
  local pid=$! tries=0
  until grep -q 'getdents64(' "$SCRATCH/trace" 2>/dev/null; do
    ((++tries > 3000)) && { echo "lsnet never read the netns directory"; break; }
    sleep 0.01
  done
  $1
  wait $pid
  echo "== status $?"
  cat "$SCRATCH/report" "$SCRATCH/err"
}
echo "== eth0 moves from blue to green"
held "ip -n blue link set eth0 netns green"
echo "== the pair is deleted"
held "ip -n green link del eth0"
