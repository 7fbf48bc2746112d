# As an ordinary user: (1) the entry, a namespace file, may be opened by
# anyone (nsfs files are r--r--r--), but setns fails with EPERM; (2) the
# entry is a symbolic link into a directory that only root may search, so
# the open fails with EACCES; (3) the directory of named namespaces itself
# may not be read. Each lacks privilege: the partner is not found, the
# report is otherwise whole, status 0, and one line says so. In (3) the
# veth block also says "Could not scan netns dir", as for a missing
# directory. Between (2) and (3), root's run shows that the partner is
# still there behind the entry.
user() { setpriv --reuid=nobody --regid=nogroup --clear-groups -- env -i "$LSNET"; }
echo "== entry readable, setns refused"
user
echo "== status $?"
echo "== entry not to be opened"
mkdir -m 0700 /run/private
touch /run/private/blue
mount --bind /run/netns/blue /run/private/blue
ip netns del blue
ln -s /run/private/blue /run/netns/blue
user
echo "== status $?"
echo "== root reaches the partner through the same entry"
env -i "$LSNET" -iface veth0
echo "== status $?"
echo "== directory not to be read"
chmod 0700 /run/netns
user
echo "== status $?"
