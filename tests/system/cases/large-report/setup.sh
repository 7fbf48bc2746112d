# 8000 addresses on one link make a report of about 135 KiB: twice a pipe's
# buffer and twice lsnet's own, so writes happen, and fail, mid-report.
ip link add big address 02:00:00:00:03:01 type ifb
"$PYTHON" -c '
for i in range(8000):
    print("addr add 10.%d.%d.1/32 dev big" % (i >> 8, i & 255))' >"$SCRATCH/addrs"
ip -batch "$SCRATCH/addrs"
