#!/usr/bin/env bash
# Checks the Debian package with lintian, installs it into a throw-away
# root, drives the installed program through the accessibility end-to-end
# run, removes the package and checks that none of its files is left.
#   deb_check.sh PACKAGE.deb
#
# dpkg installs into ROOT (--instdir) while its database is a copy of this
# machine's (--admindir): the package's Depends are checked against the
# libraries really installed here, and the program in ROOT runs on them,
# yet nothing on the machine itself is touched. The copy leaves out the
# machine's triggers and maintainer scripts, so no other package's trigger (icon cache, desktop
# database, man-db) runs against ROOT; the package has no maintainer
# scripts of its own.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source="$(cd "$here/../.." && pwd)"
deb="$(readlink -f "$1")"

failures=0
fail() {
    echo "deb_check: FAILED: $*" >&2
    failures=$((failures + 1))
}

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
root="$work/root"
admin="$work/dpkg"
mkdir -p "$root" "$admin/info" "$admin/updates" "$admin/triggers"
cp /var/lib/dpkg/status "$admin/status"
# The machine's file lists too: dpkg then also refuses a file that another
# installed package already owns.
cp /var/lib/dpkg/info/*.list "$admin/info/"
touch "$admin/available"

dpkg_here=(dpkg --instdir="$root" --admindir="$admin" --log=/dev/null)
if [ "$(id -u)" -ne 0 ]; then
    dpkg_here+=(--force-not-root)
fi
query() { dpkg-query --admindir="$admin" "$@"; }

# Debian's own checks of the package: errors and warnings fail; what is
# accepted on purpose is overridden in packaging/lintian-overrides with its
# reason.
lintian --fail-on error,warning "$deb" || fail "lintian rejects the package"

package="$(dpkg-deb --field "$deb" Package)"
# Every file and link the package holds, as absolute paths in ROOT.
mapfile -t entries < <(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -n 's|^\./|/|p' | grep -v '/$')
[ "${#entries[@]}" -gt 0 ] || fail "the package holds no files"

"${dpkg_here[@]}" --install "$deb" >/dev/null || {
    echo "deb_check: FAILED: dpkg could not install $deb into $root" >&2
    exit 1
}
[ "$(query -W -f='${db:Status-Status}' "$package")" = "installed" ] || fail "dpkg does not list $package as installed"
for entry in "${entries[@]}"; do
    [ -e "$root$entry" ] || [ -L "$root$entry" ] || fail "$entry is missing after the install"
done
# dpkg's own record of the files: their checksums match what is on disk.
"${dpkg_here[@]}" --verify "$package" || fail "dpkg --verify finds installed files changed"

cmp -s "$root/usr/lib/pendrel/license.txt" "$source/LICENSE" || fail "usr/lib/pendrel/license.txt is not the project's LICENSE"
[ "$(readlink "$root/usr/bin/pendrel")" = "../lib/pendrel/pendrel" ] || fail "usr/bin/pendrel does not lead to the program"
man -l "$root/usr/share/man/man1/pendrel.1.gz" 2>/dev/null | grep -q "pendrel \[FILE\]" ||
    fail "the manual page does not show the synopsis"

# The installed program, by the name on PATH, hashes a file and verifies
# checksums as a user sees it. As root, it runs where the package puts it:
# in a mount namespace of its own ROOT's /usr lies over the machine's (an
# overlay whose changes land in UPPER), so the program is /usr/lib/pendrel
# on this machine's libraries. It must create nothing in its folder, not
# even the probe for a writable folder: the folder's copy in UPPER would
# show it. Where no such mount is allowed, it runs from ROOT.
upper="$work/upper"
mkdir -p "$upper" "$work/overlay-work"
in_usr=no
if [ "$(id -u)" -eq 0 ] && unshare --mount --propagation private true 2>/dev/null; then
    status=0
    unshare --mount --propagation private bash -c '
        mount -t overlay overlay -o "lowerdir=$1/usr:/usr,upperdir=$2,workdir=$3" /usr 2>/dev/null ||
            exit 90
        bash "$4/tests/app/a11y/run_a11y.sh" /usr/bin/pendrel' \
        overlay "$root" "$upper" "$work/overlay-work" "$source" || status=$?
    case "$status" in
        0) in_usr=yes ;;
        90) echo "deb_check: no overlay mount allowed here; running the program from $root" >&2 ;;
        *) in_usr=yes; fail "the accessibility run failed against the installed program in /usr" ;;
    esac
fi
if [ "$in_usr" = no ] && ! bash "$source/tests/app/a11y/run_a11y.sh" "$root/usr/bin/pendrel"; then
    fail "the accessibility run failed against the installed program"
fi
if [ -e "$upper/lib/pendrel" ]; then
    fail "run as root, the program wrote into /usr/lib/pendrel: $(cd "$upper" && find lib/pendrel | tr '\n' ' ')"
fi

"${dpkg_here[@]}" --remove "$package" >/dev/null || fail "dpkg could not remove $package"
status="$(query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)"
[ -z "$status" ] || [ "$status" = "not-installed" ] || fail "$package is still '$status' after the removal"
# Nothing of the package, and nothing the program wrote beside itself, may
# remain: the root must be as empty as before.
left="$(find "$root" -mindepth 1 | sed "s|^$root||")"
[ -z "$left" ] || fail "left after the removal: $(echo "$left" | tr '\n' ' ')"

if [ "$failures" -ne 0 ]; then
    echo "deb_check: $failures problem(s) with $deb" >&2
    exit 1
fi
echo "deb_check: $deb installs, runs and removes cleanly"
