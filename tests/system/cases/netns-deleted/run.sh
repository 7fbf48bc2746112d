echo "== named"
env -i "$LSNET"
echo "== status $?"
echo "== name deleted"
ip netns del blue
env -i "$LSNET"
echo "== status $?"
echo "== named again, but only as an empty file"
touch /run/netns/blue
env -i "$LSNET"
echo "== status $?"
