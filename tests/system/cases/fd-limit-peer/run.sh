# lsnet holds the start namespace (3) and one socket at a time (4); the peer
# search needs one more for the entry (4) and then a socket inside it (5).
# With 5 the entry opens but nothing can be asked inside it: the link dump
# in blue fails with EMFILE, the partner is not found, the rest of the report
# is whole, and the run says what is missing (status 1). With 6 nothing is
# missing. No limit makes the entry itself fail while the start namespace's
# queries work: the socket of each of those queries, the directory and the
# entry all take the same lowest free descriptor, 4.
# Last, with an empty namespace green after blue, the search goes on past
# blue and fails there too: the first failure, and one more.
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
