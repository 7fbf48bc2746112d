ip netns add blue
ip link add veth0 address 02:00:00:00:00:91 type veth peer name eth0 address 02:00:00:00:00:92 netns blue
ip -n blue link set eth0 up
ip -n blue addr add 10.0.0.2/24 dev eth0
