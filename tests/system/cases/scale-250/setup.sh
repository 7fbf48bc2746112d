"$PYTHON" peers.py batch >"$SCRATCH/batch"
ip -batch "$SCRATCH/batch"
