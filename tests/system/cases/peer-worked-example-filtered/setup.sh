# The host of the worked example; the manual shows this filtered report of it.
. ../peer-worked-example/setup.sh
