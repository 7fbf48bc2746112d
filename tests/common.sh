# The preamble of the install and make tests, sourced by each:
#   . "$(dirname "$0")/../common.sh"
# Each script sets its own shell options before sourcing this.

# fail WHAT...: says what is wrong and marks the test failed; the script
# ends with `exit $failed` (or tests it), so every fault is shown.
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

# needs "Debian: PACKAGE, ..." TOOL...: reports the test skipped (77), naming
# the packages, when any of the tools is missing.
needs() {
    local packages=$1 tool
    shift
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null; then
            echo "SKIPPED: $tool is missing ($packages)"
            exit 77
        fi
    done
}

# scratch NAME: a fresh directory in $tmp, removed on every way out.
scratch() {
    tmp=$(mktemp -d "${TMPDIR:-/tmp}/lsnet-$1.XXXXXX")
    trap 'rm -rf "$tmp"' EXIT
}

# same_packages ONE TWO WHY: fails the test, showing how the two .deb files
# differ, unless they are the same bytes; WHY says what was compared.
same_packages() {
    local deb
    cmp "$1" "$2" && return 0
    echo "FAIL: $3 give different packages"
    for deb in "$1" "$2"; do
        dpkg-deb -c "$deb" >"$deb.contents"
        mkdir "$deb.root" && dpkg-deb -x "$deb" "$deb.root"
    done
    diff "$1.contents" "$2.contents" || true
    diff -r "$1.root" "$2.root" || true
    exit 1
}
