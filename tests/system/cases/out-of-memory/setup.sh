# 20,000 entries with long names in the namespace directory: the peer search
# of veth0 holds all their names at once, several MB, while the rest of the
# report needs little. They are read before the first line is written, so
# where memory runs out there is nothing formatted yet to show.
ip link add veth0 address 02:00:00:00:09:01 type veth peer name veth1 address 02:00:00:00:09:02
"$PYTHON" -c '
for i in range(20000):
    open("/run/netns/%05d-%s" % (i, "n" * 200), "w").close()'
