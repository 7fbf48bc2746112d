# Sourced by the setup of the cases whose named namespace belongs to a
# process, as a container's does.
#   hold_namespace COMMAND...: runs COMMAND (an unshare of a new network
#   namespace around `sleep infinity`) in the background as $holder, ends it
#   with the case, waits until its namespace is its own, and names it blue
#   by a symbolic link to its namespace file.
hold_namespace() {
  "$@" &
  holder=$!
  trap 'kill $holder; wait $holder' EXIT
  for _ in $(seq 100); do
    [[ $(readlink /proc/$holder/ns/net) != $(readlink /proc/self/ns/net) ]] && break
    sleep 0.05
  done
  ln -s /proc/$holder/ns/net /run/netns/blue
}
