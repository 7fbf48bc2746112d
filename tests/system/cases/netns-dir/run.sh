echo "== no directory"
umount /run/netns && rmdir /run/netns
env -i "$LSNET" -iface veth0
echo "== empty directory"
mkdir /run/netns
env -i "$LSNET" -iface veth0
echo "== a regular file and a FIFO"
touch /run/netns/file
mkfifo /run/netns/fifo
timeout 20 env -i "$LSNET" -iface veth0
echo "== status $?"
