# The host of the worked example (peer-worked-example).
. ../peer-worked-example/setup.sh
