# lo 1, v0 2 / v1 3 (a pair with both ends here), ifb0 4, tun0 5, multi 6, ptp 7, bare 8
ip link set lo up
ip link add v0 address 02:00:00:00:00:01 mtu 1400 type veth peer name v1 address 02:00:00:00:00:02
ip link set v0 up          # up while its peer is down: no carrier, still UP
ip link add ifb0 address 02:00:00:00:00:03 type ifb
ip tuntap add tun0 mode tun
ip link add multi address 02:00:00:00:00:04 type ifb
ip link set multi up
ip addr add 192.168.1.10/24 dev multi
ip addr add 192.168.1.11/24 dev multi
ip addr add 10.1.2.3/8 dev multi
ip link add ptp address 02:00:00:00:00:05 type ifb
ip addr add 10.0.0.1 peer 10.0.0.2/24 dev ptp
ip link add bare address 02:00:00:00:00:06 mtu 9000 type ifb
