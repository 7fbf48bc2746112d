#!/usr/bin/env bash
# `make package` names the package's maintainer from LSNET_MAINTAINER, else
# DEBFULLNAME and DEBEMAIL, else git's user.name and user.email, and
# without one stops before it configures or builds anything, with a message
# that names every way to give one. The Makefile runs alone in an empty
# directory, so that a step that ran by mistake fails there and leaves a
# trace instead of building.
#   maintainer.sh MAKEFILE
set -uo pipefail
makefile=$1

. "$(dirname "$0")/../common.sh"
needs "Debian: make, git" make git

scratch maintainer
mkdir "$tmp/work"
cp "$makefile" "$tmp/work/Makefile"

# make_package GIT_NAME GIT_EMAIL ENV... -- MAKE_ARGS...: make package in
# the empty directory, with nothing of the caller's environment that could
# name a maintainer, nor the flags of a make that runs this test, and
# git's user (when given) in a file of its own.
make_package() {
    local name=$1 email=$2
    shift 2
    local gitconfig=$tmp/gitconfig
    : >"$gitconfig"
    [[ -n $name ]] && git config --file "$gitconfig" user.name "$name"
    [[ -n $email ]] && git config --file "$gitconfig" user.email "$email"
    local vars=()
    while (($#)) && [[ $1 != -- ]]; do
        vars+=("$1")
        shift
    done
    shift
    (cd "$tmp/work" && env -u LSNET_MAINTAINER -u DEBFULLNAME -u DEBEMAIL -u MAKEFLAGS -u MFLAGS -u MAKELEVEL \
        GIT_CONFIG_GLOBAL="$gitconfig" GIT_CONFIG_NOSYSTEM=1 GIT_CEILING_DIRECTORIES="$tmp" \
        "${vars[@]}" make "$@" package)
}

# WHY | GIT_NAME | GIT_EMAIL | ENV (space-separated) | the maintainer
cases=(
    "the variable|||LSNET_MAINTAINER=Ann Lee <ann@example.org>|Ann Lee <ann@example.org>"
    "Debian's variables|||DEBFULLNAME=Bo Ek DEBEMAIL=bo@example.org|Bo Ek <bo@example.org>"
    "git's user|Cy Doe|cy@example.org||Cy Doe <cy@example.org>"
    "the variable before the others|Cy Doe|cy@example.org|LSNET_MAINTAINER=Ann <a@example.org> DEBFULLNAME=Bo DEBEMAIL=b@example.org|Ann <a@example.org>"
    "Debian's variables before git's|Cy Doe|cy@example.org|DEBFULLNAME=Bo Ek DEBEMAIL=bo@example.org|Bo Ek <bo@example.org>"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r why name email vars want <<<"$entry"
    # The variables' values hold spaces: split before each NAME=.
    mapfile -t env_vars < <(sed -E 's/ ([A-Z_]+=)/\n\1/g' <<<"$vars" | sed '/^$/d')
    got=$(make_package "$name" "$email" "${env_vars[@]}" -- -n 2>&1)
    grep -qF -- "-DLSNET_MAINTAINER=$want\"" <<<"$got" ||
        fail "$why: want the maintainer '$want'; make -n package says:"$'\n'"$got"
done

# None of them, or only half of one: no package, nothing run, and each way named.
for entry in "nothing||" "a name without an address|Cy Doe|"; do
    IFS='|' read -r why name email <<<"$entry"
    if make_package "$name" "$email" -- >"$tmp/out" 2>"$tmp/err"; then
        fail "$why: make package succeeded without a maintainer"
    fi
    [[ -s $tmp/out ]] && fail "$why: make package ran something without a maintainer: $(cat "$tmp/out")"
    [[ -e $tmp/work/build ]] && fail "$why: make package made build/ without a maintainer"
    unnamed=()
    for way in LSNET_MAINTAINER DEBFULLNAME DEBEMAIL user.name user.email; do
        grep -qF "$way" "$tmp/err" || unnamed+=("$way")
    done
    ((${#unnamed[@]} == 0)) || fail "$why: the message does not name ${unnamed[*]}: $(cat "$tmp/err")"
done

((failed == 0)) || exit 1
echo "maintainer: from LSNET_MAINTAINER, DEBFULLNAME and DEBEMAIL, or git, in that order;" \
    "without one make package stops first and names every way"
