# lsnet holds the start namespace (3) and one socket of the start namespace
# (4), which asks each entry's id while the entry is open (5); the directory
# is read with the socket closed. With 5 the entry cannot be opened: it
# cannot be named, the partner is not found, the rest of the report is
# whole, and the run says what is missing (status 1). With 6 nothing is
# missing: blue is entered through its open entry, which is then closed,
# and the start socket is closed too before blue's own is made.
# Last, with an empty namespace green after blue, green cannot be named
# either: the first failure, and one more.
# The static build, which opens nothing before main. (exec -c: no env(1),
# which would need the loader's descriptors.)
for limit in 5 6; do
  echo "== limit $limit"
  (ulimit -n $limit; exec -c "$LSNET_STATIC")
  echo "== status $?"
done
ip netns add green
echo "== limit 5, blue and green"
(ulimit -n 5; exec -c "$LSNET_STATIC")
echo "== status $?"
