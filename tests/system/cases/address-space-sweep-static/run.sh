# As address-space-sweep, with the statically linked build, whose C library
# starts up within a smaller limit.
. ../address-space-sweep/sweep.sh "$LSNET_STATIC" static
