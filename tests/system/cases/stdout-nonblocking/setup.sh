# 8000 addresses on one link make a report of about 135 KiB: more than
# twice a pipe's buffer (64 KiB) and twice lsnet's own, so several writes
# meet a full pipe.
ip link add big address 02:00:00:00:0d:01 type ifb
"$PYTHON" -c '
for i in range(8000):
    print("addr add 10.%d.%d.1/32 dev big" % (i >> 8, i & 255))' >"$SCRATCH/addrs"
ip -batch "$SCRATCH/addrs"
