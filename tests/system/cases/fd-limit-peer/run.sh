# lsnet holds the start namespace (3) and one socket at a time (4); the peer
# search needs one more for the entry (4) and then a socket inside it (5).
# With 5 the entry opens but nothing can be asked inside it: the partner is
# silently not found and the rest of the report is whole. With 6 nothing is
# missing. (exec -c: no env(1), which would need the loader's descriptors.)
for limit in 5 6; do
  echo "== limit $limit"
  (ulimit -n $limit; exec -c "$LSNET")
  echo "== status $?"
done
