# Room for nothing beyond the standard streams; then for the namespace file
# but not for the first socket. (exec -c: no env(1), which would need the
# loader's descriptors itself.)
(ulimit -n 3; exec -c "$LSNET"); echo "status $?"
(ulimit -n 4; exec -c "$LSNET"); echo "status $?"
