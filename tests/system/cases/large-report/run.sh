echo "== whole report: $(env -i "$LSNET" | wc -l) lines, $(env -i "$LSNET" | wc -c) bytes"
echo "== a reader that leaves after one line: lsnet ends by SIGPIPE (141)"
env -i "$LSNET" | head -n 1
echo "== status ${PIPESTATUS[0]}"
echo "== full device"
env -i "$LSNET" >/dev/full
echo "== status $?"
echo "== standard output closed"
env -i "$LSNET" >&-
echo "== status $?"
