# blue is the namespace of a root process, named by a symbolic link to its
# namespace file, as the manual's recipe for a container's namespace makes
# it; veth0's partner eth0 lives there. The trap ends the process with the
# case.
. ../../holder.sh
hold_namespace unshare --net sleep infinity
ip link add veth0 address 02:00:00:00:00:e1 type veth peer name eth0 address 02:00:00:00:00:e2 netns $holder
