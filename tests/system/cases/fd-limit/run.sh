# Room for nothing beyond the standard streams; then for the namespace file
# but not for the first socket.
(ulimit -n 3; env -i "$LSNET"; echo "status $?")
(ulimit -n 4; env -i "$LSNET"; echo "status $?")
