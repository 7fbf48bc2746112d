. ../address-space-sweep/setup.sh
