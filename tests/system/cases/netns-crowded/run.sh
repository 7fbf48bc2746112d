# A time-out, not the case's own, tells a hang from a slow run.
timeout 60 env -i "$LSNET"
echo "== status $?"
