# 10000 routes in the main table over one link: every route line costs a
# lookup of its device (a socket of its own), and the report of about
# 250 KiB is written in four blocks of 64 KiB and a rest.
ip link add big address 02:00:00:00:0e:01 type ifb
ip link set big up
"$PYTHON" -c '
for i in range(10000):
    print("route add 10.%d.%d.0/24 dev big" % (i >> 8, i & 255))' >"$SCRATCH/routes"
ip -batch "$SCRATCH/routes"
