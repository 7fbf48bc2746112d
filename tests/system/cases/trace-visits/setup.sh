# Five entries, in byte order: ns1 an empty namespace; ns2 a regular file;
# ns3 a symbolic link to ns4, so the first name of veth-a's partner's
# namespace, which holds pa with an address (so a route there); ns5, the
# last, veth-b's partner pb. veth-c and veth-d are a pair of the start
# namespace itself, which no entry names. veth-a has an address too, so the
# start namespace has a route, whose device is in its link dump.
ip link set lo up
for ns in ns1 ns4 ns5; do ip netns add $ns; done
touch /run/netns/ns2
ln -s /run/netns/ns4 /run/netns/ns3
ip link add veth-a address 02:00:00:00:02:01 type veth peer name pa address 02:00:00:00:02:02 netns ns4
ip link add veth-b address 02:00:00:00:02:03 type veth peer name pb address 02:00:00:00:02:04 netns ns5
ip link add veth-c address 02:00:00:00:02:05 type veth peer name veth-d address 02:00:00:00:02:06
ip link set veth-a up
ip addr add 10.8.0.1/24 dev veth-a
ip -n ns4 link set pa up
ip -n ns4 addr add 10.8.0.2/24 dev pa
