ip link set lo up
ip link add eth0 address 02:00:00:00:00:31 type ifb
ip link add eth1 address 02:00:00:00:00:32 type ifb
ip link set eth0 up
ip link set eth1 up
ip addr add 192.168.1.10/24 dev eth0
ip addr add 10.0.0.1/24 dev eth1
ip route add default via 192.168.1.1 dev eth0
ip route add 172.16.0.0/16 via 10.0.0.254 dev eth1            # no preferred source
ip route add unreachable 10.9.0.0/16
ip route add blackhole 10.8.0.0/16
ip route add 10.2.0.0/16 src 10.0.0.1 nexthop via 192.168.1.2 dev eth0 nexthop via 10.0.0.2 dev eth1
ip route add 10.100.0.0/16 via 10.0.0.254 dev eth1 table 100
ip route add 10.101.0.0/16 via 10.0.0.254 dev eth1 table 1000
ip route add 10.102.0.0/16 dev eth1 table 252
