#!/usr/bin/env bash
# Installs the Debian package, built on Debian 12, into a Debian 13 root as a
# user there would (apt resolves its dependencies against Debian 13's own
# packages: the t64 libraries), checks it, drives the installed program
# through the accessibility run, removes it and checks that none of its files
# is left.
#   deb13_check.sh PACKAGE.deb
#
# The root comes from scripts/debian13-root (made once, cached); the check
# runs on an overlay of it in a mount namespace of its own, so the cached
# root is never changed and nothing stays mounted. Needs root.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source="$(cd "$here/../.." && pwd)"
deb="$(readlink -f "$1")"

if [ "$(id -u)" -ne 0 ]; then
    echo "deb13_check: skipped: needs root (chroot into a Debian 13 root)" >&2
    exit 0
fi
base="$("$source/scripts/debian13-root" "$deb")"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/upper" "$work/overlay" "$work/root"

# Runs inside the root; prints "FAILED: ..." lines for what does not hold.
cat >"$work/inside.sh" <<'INSIDE'
set -u
fail() { echo "FAILED: $*"; }
export DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8
# Every package it needs is in apt's cache already; the check runs without
# a network (see below), so nothing is fetched.
if ! apt-get install -y -q /tmp/pendrel.deb >/tmp/apt.log 2>&1; then
    fail "apt cannot install the package on Debian 13:"
    tail -n 20 /tmp/apt.log
    exit 0
fi
[ "$(dpkg-query -W -f='${db:Status-Status}' pendrel)" = installed ] || fail "dpkg does not list pendrel as installed"
dpkg --verify pendrel || fail "dpkg --verify finds installed files changed"
[ "$(command -v pendrel)" = /usr/bin/pendrel ] || fail "pendrel is not on PATH"
if ldd /usr/lib/pendrel/pendrel | grep -q 'not found'; then
    fail "unresolved libraries: $(ldd /usr/lib/pendrel/pendrel | grep 'not found' | tr -s ' \t\n' ' ')"
fi
bash /tmp/a11y/run_a11y.sh /usr/bin/pendrel || fail "the accessibility run failed against the installed program"
dpkg-query -L pendrel | while read -r path; do [ -d "$path" ] || echo "$path"; done >/tmp/files
dpkg --purge pendrel >/dev/null || fail "dpkg could not remove pendrel"
while read -r path; do
    [ ! -e "$path" ] && [ ! -L "$path" ] || fail "$path is left after the removal"
done </tmp/files
[ ! -e /usr/lib/pendrel ] || fail "left in /usr/lib/pendrel: $(ls -A /usr/lib/pendrel | tr '\n' ' ')"
INSIDE

cp "$deb" "$work/pendrel.deb"
report="$work/report"
# No network: what apt installs must come from the root's own cache.
unshare --mount --net --propagation private bash -c '
    set -e
    base=$1 work=$2 a11y=$3
    mount -t overlay overlay -o "lowerdir=$base,upperdir=$work/upper,workdir=$work/overlay" "$work/root"
    r=$work/root
    mount -t proc proc "$r/proc"
    mount --rbind /dev "$r/dev"
    mount -t tmpfs tmpfs "$r/tmp"
    mkdir "$r/tmp/a11y"
    cp "$a11y"/*.sh "$a11y"/*.py "$r/tmp/a11y/"
    cp "$work/pendrel.deb" "$work/inside.sh" "$r/tmp/"
    chroot "$r" bash /tmp/inside.sh
' deb13-check "$base" "$work" "$source/tests/app/a11y" >"$report" 2>&1 || {
    echo "deb13_check: FAILED: the check could not run in the Debian 13 root:" >&2
    cat "$report" >&2
    exit 1
}
if grep -q '^FAILED: ' "$report"; then
    cat "$report" >&2
    echo "deb13_check: FAILED: $(grep -c '^FAILED: ' "$report") problem(s) with $deb on Debian 13" >&2
    exit 1
fi
echo "deb13_check: $deb installs, runs and removes cleanly on Debian 13 ($(cat "$base/etc/debian_version"))"
