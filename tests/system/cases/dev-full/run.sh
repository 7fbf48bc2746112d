env -i "$LSNET" >/dev/full
echo "status $?"
env -i "$LSNET" >&-
echo "status $?"
