ip link set lo up
ip link add eth0 address 02:42:ac:11:00:02 type ifb
ip link set eth0 up
ip addr add 10.0.0.2/24 dev eth0
