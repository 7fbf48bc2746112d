# Four named namespaces and a regular file among them: ns1 is empty, ns2
# holds veth-a's partner (with an address, so a route), ns3 a pair of its
# own, ns4 veth-b's partner. veth-c's partner lives in a namespace without an
# entry (a bind mount outside the directory keeps it alive), so its search
# opens every entry. The file is opened but cannot be entered. The start
# links get indices that no parent index in ns3 can equal.
ip link set lo up
for ns in ns1 ns2 ns3 ns4 hidden; do ip netns add $ns; done
touch /run/netns/ns0-file
ip link add veth-a index 21 address 02:00:00:00:01:01 type veth peer name pa address 02:00:00:00:01:02 netns ns2
ip link add veth-b index 22 address 02:00:00:00:01:03 type veth peer name pb address 02:00:00:00:01:04 netns ns4
ip link add veth-c index 23 address 02:00:00:00:01:05 type veth peer name pc address 02:00:00:00:01:06 netns hidden
ip -n ns3 link add x0 address 02:00:00:00:01:07 type veth peer name x1 address 02:00:00:00:01:08
ip -n ns2 link set pa up
ip -n ns2 addr add 10.7.0.2/24 dev pa
touch /run/hidden-ns
mount --bind /run/netns/hidden /run/hidden-ns
ip netns del hidden
