# The preamble of the install and make tests, sourced by each:
#   . "$(dirname "$0")/../common.sh"
# Each script sets its own shell options before sourcing this.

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
