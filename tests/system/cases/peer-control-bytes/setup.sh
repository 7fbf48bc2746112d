ip netns add $'b\e[2Jx'
ip link add veth0 address 02:00:00:00:00:a1 type veth peer name $'e\e[31m' address 02:00:00:00:00:a2 netns $'b\e[2Jx'
