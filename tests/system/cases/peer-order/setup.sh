# The partner lives in the second namespace in byte order ("B" < "a");
# "B" is entered and left without output; "a" has no IPv4 route at all.
ip link set lo up
ip netns add a
ip netns add B
ip netns add c
ip link add veth0 address 02:00:00:00:00:51 type veth peer name p0 address 02:00:00:00:00:52 netns a
ip link add veth1 address 02:00:00:00:00:53 type veth peer name p1 address 02:00:00:00:00:54 netns c
ip -n c link set p1 up
ip -n c addr add 10.5.0.2/24 dev p1
ip -n c route add default via 10.5.0.1
