#!/usr/bin/env bash
# Two Debian packages of one source, each configured, built and packaged
# from nothing in a build directory of its own (of different lengths, so a
# build path left in the binary shifts everything after it), with one
# SOURCE_DATE_EPOCH: the two .deb files must be the same bytes. The default
# build type keeps debug information until the package strips it, and the
# build-id, a hash over all of it, stays in the binary.
#   reproducible.sh CMAKE CPACK SOURCE_DIR
set -euo pipefail
cmake=$1 cpack=$2 source=$3

. "$(dirname "$0")/../common.sh"
needs "Debian: dpkg, dpkg-dev, file" dpkg-deb dpkg-shlibdeps file

scratch reproducible
export SOURCE_DATE_EPOCH=1766275200

build() {
    local dir=$1
    "$cmake" -S "$source" -B "$dir" -DBUILD_TESTING=OFF \
        "-DLSNET_MAINTAINER=Reproducible Builder <builder@example.org>" &&
        "$cmake" --build "$dir" --target lsnet -j "$(nproc)" &&
        (cd "$dir" && "$cpack" -G DEB -B "$dir/out")
}
for dir in "$tmp/one" "$tmp/second-build"; do
    if ! build "$dir" >"$dir.log" 2>&1; then
        cat "$dir.log"
        echo "FAIL: building in $dir"
        exit 1
    fi
done

one=$(echo "$tmp"/one/out/lsnet_*.deb) two=$(echo "$tmp"/second-build/out/lsnet_*.deb)
same_packages "$one" "$two" "two builds of one source"
# The dates in the archive are the given time, not the time of the build.
if dpkg-deb -c "$one" | awk '{ print $4 }' | grep -qvx "2025-12-21"; then
    echo "FAIL: the package holds dates other than SOURCE_DATE_EPOCH's:"
    dpkg-deb -c "$one"
    exit 1
fi
echo "reproducible: two builds in different directories give the same $(basename "$one")"
