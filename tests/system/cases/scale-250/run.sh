env -i "$LSNET" >"$SCRATCH/report"
echo "status $?"
"$PYTHON" peers.py check "$SCRATCH/report"
