# blue is the namespace of a process in a user namespace of its own, named
# by a symbolic link to its namespace file, as a container's is; veth0's
# partner eth0 lives there. The trap ends the process with the case.
unshare --user --map-root-user --net sleep infinity &
holder=$!
trap 'kill $holder; wait $holder' EXIT
for _ in $(seq 100); do
  [[ $(readlink /proc/$holder/ns/net) != $(readlink /proc/self/ns/net) ]] && break
  sleep 0.05
done
ln -s /proc/$holder/ns/net /run/netns/blue
ip link add veth0 address 02:00:00:00:00:d1 type veth peer name eth0 address 02:00:00:00:00:d2 netns $holder
ip link set veth0 up
ip addr add 10.0.0.1/24 dev veth0
ip -n blue link set eth0 up
