# lsnet searches the named namespaces only: the partner is found once the
# process's namespace is given a name, and not before.
echo "== in the namespace of a process, under no name"
env -i "$LSNET"
echo "== status $?"
echo "== attached by name as box"
ip netns attach box "$holder"
env -i "$LSNET"
echo "== status $?"
