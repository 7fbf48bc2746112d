# A partner found with addresses and routes, one not found, and a main table
# with a gateway route: every part of the report allocates something.
ip link set lo up
ip netns add blue
ip netns add empty
ip link add veth0 address 02:00:00:00:02:01 type veth peer name eth0 address 02:00:00:00:02:02 netns blue
ip link set veth0 up
ip addr add 10.0.0.1/24 dev veth0
ip route add default via 10.0.0.254
ip -n blue link set eth0 up
ip -n blue addr add 10.0.0.2/24 dev eth0
ip -n blue route add default via 10.0.0.1
ip link add lone0 address 02:00:00:00:02:03 type veth peer name lone1 address 02:00:00:00:02:04
