# Memcheck over the report and over the early ways out (help, a command-line
# error, no namespace directory). Its log stays empty unless it found
# something, and is shown after each run.
memcheck() {
  env -i valgrind -q --log-file="$SCRATCH/memcheck" --error-exitcode=99 --leak-check=full \
    --show-leak-kinds=definite,indirect --errors-for-leak-kinds=definite,indirect \
    "$LSNET_DYNAMIC" "$@"
  echo "== status $?"
  cat "$SCRATCH/memcheck"
}
echo "== report"
memcheck
echo "== -iface lone0"
memcheck -iface lone0
echo "== -h"
memcheck -h 2>/dev/null
echo "== -bogus"
memcheck -bogus 2>/dev/null
echo "== no namespace directory"
# With its entry unmounted nothing holds blue, and the kernel tears it down,
# and eth0 and so veth0 with it, in the background: veth0 and its route
# could still be listed below. Deleted first, the pair and the route are
# gone before lsnet runs.
ip link del veth0
while mountpoint -q /run/netns; do umount -R /run/netns; done; rmdir /run/netns
memcheck -iface lone0
