#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks what a desktop sees: the
# program folder, the link on PATH, the icon theme, the desktop entry and the
# AppStream metadata.
#   install_check.sh CMAKE BUILD_DIR SOURCE_DIR PREFIX
set -euo pipefail
cmake="$1"
build="$2"
source="$3"
prefix="$4"

failures=0
fail() {
    echo "install_check: FAILED: $*" >&2
    failures=$((failures + 1))
}

rm -rf "$prefix"
"$cmake" --install "$build" --prefix "$prefix" >/dev/null

program="$prefix/lib/pendrel/pendrel"
[ -f "$program" ] && [ -x "$program" ] || fail "no executable program at lib/pendrel/pendrel"
cmp -s "$prefix/lib/pendrel/license.txt" "$source/LICENSE" || fail "lib/pendrel/license.txt is not the project's LICENSE"

# The link must be relative so that the tree can be moved or packaged.
link="$prefix/bin/pendrel"
if [ ! -L "$link" ]; then
    fail "bin/pendrel is not a symbolic link"
elif [ "$(readlink "$link")" != "../lib/pendrel/pendrel" ]; then
    fail "bin/pendrel points to '$(readlink "$link")', not ../lib/pendrel/pendrel"
elif [ "$(readlink -f "$link")" != "$(readlink -f "$program")" ]; then
    fail "bin/pendrel does not lead to the program"
fi

# Nothing may tie the installed program to the build tree or leave a
# library unresolved.
if readelf -d "$program" | grep -E 'R(UN)?PATH' | grep -qF "$build"; then
    fail "the installed program still searches the build tree for libraries"
fi
if ldd "$program" | grep -q 'not found'; then
    fail "unresolved libraries: $(ldd "$program" | grep 'not found' | tr -s ' \t\n' ' ')"
fi

icons="$prefix/share/icons/hicolor"
cmp -s "$icons/scalable/apps/pendrel.svg" "$source/resources/icons/pendrel.svg" ||
    fail "the scalable icon is not resources/icons/pendrel.svg"
for size in 48 128; do
    png="$icons/${size}x${size}/apps/pendrel.png"
    # PNG signature, then the IHDR chunk's width and height (big-endian).
    got="$(od -An -tx1 -N24 "$png" 2>/dev/null | tr -d ' \n' || true)"
    want="89504e470d0a1a0a0000000d49484452$(printf '%08x%08x' "$size" "$size")"
    [ "$got" = "$want" ] || fail "$png is not a ${size}x${size} PNG"
done

desktop="$prefix/share/applications/pendrel.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects pendrel.desktop"
entry() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(entry Name)" = "Pendrel" ] || fail "desktop entry Name is '$(entry Name)'"
# %f: file managers pass the chosen file's path as the one argument.
[ "$(entry Exec)" = "pendrel %f" ] || fail "desktop entry Exec is '$(entry Exec)'"
[ "$(entry Icon)" = "pendrel" ] || fail "desktop entry Icon is '$(entry Icon)'"
[[ ";$(entry Categories)" == *";Utility;"* ]] || fail "desktop entry is not in Utility"
# Every file type derives from application/octet-stream, so this offers
# "Open With Pendrel" for any file.
[[ ";$(entry MimeType)" == *";application/octet-stream;"* ]] || fail "desktop entry does not take any file"

metainfo="$prefix/share/metainfo/example.tolvane.pendrel.metainfo.xml"
# Pedantic: every hint counts, down to the ones Flathub's own checks give.
appstreamcli validate --pedantic --no-net "$metainfo" || fail "appstreamcli rejects the metainfo file"
grep -q '<release version="[^"]*" date="[0-9-]*">' "$metainfo" || fail "the metainfo file has no release"
# The tree check also ties the metadata to the installed desktop entry.
appstreamcli validate-tree --no-net "$prefix" || fail "appstreamcli rejects the installed tree"

if [ "$failures" -ne 0 ]; then
    echo "install_check: $failures problem(s) in $prefix" >&2
    exit 1
fi
echo "install_check: $prefix is complete"
