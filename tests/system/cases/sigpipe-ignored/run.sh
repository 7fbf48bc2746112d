# SIGPIPE is ignored (as under some service managers and language runtimes),
# so a write to a pipe whose reader left fails with EPIPE instead of ending
# the process. The reader, head, leaves after the first line. The first
# failed write must end the run promptly: "write error: broken pipe",
# status 1, and no further kernel query, so no socket is made after the
# failed write in the trace. (A bash trap of '' is inherited as "ignored"
# through strace and env by lsnet.)
(trap '' PIPE; exec strace -f -o "$SCRATCH/trace" -e trace=socket,write env -i "$LSNET") | head -n 1
echo "== status ${PIPESTATUS[0]}"
"$PYTHON" check_trace.py "$SCRATCH/trace" "$NOTES"
