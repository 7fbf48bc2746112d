# blue is the namespace of a process in a user namespace of its own, named
# by a symbolic link to its namespace file, as a container's is; veth0's
# partner eth0 lives there. The trap ends the process with the case.
. ../../holder.sh
hold_namespace unshare --user --map-root-user --net sleep infinity
ip link add veth0 address 02:00:00:00:00:d1 type veth peer name eth0 address 02:00:00:00:00:d2 netns $holder
ip link set veth0 up
ip addr add 10.0.0.1/24 dev veth0
ip -n blue link set eth0 up
