# lsnet in blue's user namespace, still in the case's network namespace,
# which that user namespace does not own: it may enter blue but never come
# back. So it tries the way back before entering anything, enters nothing,
# and gives the whole report with the partner not found; the line on
# standard error says why, and that is no failure (status 0). As root
# outside, the partner is found through the same entry.
echo "== in the user namespace that owns blue"
nsenter --user --target "$holder" -- env -i "$LSNET"
echo "== status $?"
echo "== root reaches the partner through the same entry"
env -i "$LSNET" -iface veth0
echo "== status $?"
