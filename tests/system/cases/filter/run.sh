# Each run is marked on standard output so the blocks can be told apart.
for args in "-iface eth1" "-iface=eth1" "--iface eth1" "--iface=eth1" \
            "-iface eth1 -iface lo" "-iface nosuch" "-iface=" "-iface eth1 -iface eth1" \
            "-- -iface eth1" "eth0 -iface eth1"; do
  echo "== $args"
  env -i "$LSNET" $args
  echo "== status $?"
done
