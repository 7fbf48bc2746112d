# blue is also held by a bind mount outside the directory, so deleting its
# name leaves the namespace, and veth0's partner in it, alive.
ip netns add blue
ip link add veth0 address 02:00:00:00:06:01 type veth peer name eth0 address 02:00:00:00:06:02 netns blue
touch /run/blue-held
mount --bind /run/netns/blue /run/blue-held
