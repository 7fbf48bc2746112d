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
  # The link is the start namespace's until unshare has made the new one;
  # a read of it that fails gives an empty answer, which must not pass for
  # another namespace.
  local own ns
  own=$(readlink /proc/self/ns/net)
  for _ in $(seq 100); do
    ns=$(readlink /proc/$holder/ns/net) && [[ -n $ns && $ns != "$own" ]] && break
    sleep 0.05
  done
  [[ -n $ns && $ns != "$own" ]] || { echo "hold_namespace: $1 made no namespace of its own" >&2; exit 1; }
  ln -s /proc/$holder/ns/net /run/netns/blue
}
