ip netns add blue
ip link add veth0 address 02:00:00:00:00:81 type veth peer name eth0 address 02:00:00:00:00:82 netns blue
