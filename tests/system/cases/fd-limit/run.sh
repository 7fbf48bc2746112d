# Room for nothing beyond the standard streams; then for the namespace file
# but not for the first socket. The static build: a dynamic one would fail
# in the loader, which opens its shared libraries before main. (exec -c: no
# env(1), which would need the loader's descriptors itself.)
(ulimit -n 3; exec -c "$LSNET_STATIC"); echo "status $?"
(ulimit -n 4; exec -c "$LSNET_STATIC"); echo "status $?"
