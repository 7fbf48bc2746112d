ip link add veth0 address 02:00:00:00:00:71 type veth peer name veth1 address 02:00:00:00:00:72
