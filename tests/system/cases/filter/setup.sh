ip link set lo up
ip link add eth0 address 02:00:00:00:00:10 type ifb
ip link add eth1 address 02:00:00:00:00:11 type ifb
ip addr add 192.0.2.1/24 dev eth1
