ip link set lo up
ip netns add blue
ip link add veth0 address 02:00:00:00:00:51 type veth peer name eth0 address 02:00:00:00:00:52 netns blue
ip link set veth0 up
ip addr add 10.0.0.1/24 dev veth0
ip -n blue link set eth0 up
ip -n blue addr add 10.0.0.2/24 dev eth0
