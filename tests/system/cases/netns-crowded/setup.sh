# 3000 entries that are no network namespace, of every kind a directory can
# hold, and the partner's namespace after all of them in byte order.
ip netns add zz-partner
ip link add veth0 address 02:00:00:00:05:01 type veth peer name eth0 address 02:00:00:00:05:02 netns zz-partner
"$PYTHON" - <<'PY'
import os, socket
d = "/run/netns/"
for i in range(700):
    open(d + "file-%04d" % i, "w").close()
    os.mkdir(d + "dir-%04d" % i)
    os.mkfifo(d + "fifo-%04d" % i)
for i in range(300):
    os.symlink("/nonexistent/%d" % i, d + "link-dangling-%04d" % i)
    os.symlink(d + "dir-%04d" % i, d + "link-dir-%04d" % i)
for i in range(250):
    os.symlink(d + "loop-b-%04d" % i, d + "loop-a-%04d" % i)
    os.symlink(d + "loop-a-%04d" % i, d + "loop-b-%04d" % i)
for i in range(50):
    os.mknod(d + "null-%04d" % i, 0o20666, os.makedev(1, 3))
    socket.socket(socket.AF_UNIX).bind(d + "sock-%04d" % i)
print(len(os.listdir(d)), "entries")
PY
# Namespace files of other kinds: they open, but are no network namespace.
for kind in uts ipc cgroup; do
  touch /run/netns/other-$kind
  mount --bind /proc/self/ns/$kind /run/netns/other-$kind
done
