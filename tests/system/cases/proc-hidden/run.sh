mount -t tmpfs empty-proc /proc
env -i "$LSNET"
