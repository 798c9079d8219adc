#!/usr/bin/env bash
# Starts one Windows program under Wine, as run-under-wine.sh does, in a Wine
# prefix and on an X display of its own:
#   run-under-wine-alone.sh [--dpi DPI] PROGRAM [ARGS...]
#
# For tests that a shared run would disturb or that would disturb it:
# - the keyboard's focus: on the shared display any test that opens a window
#   takes the focus, and keys that the system delivers go to that window;
# - the DPI (--dpi): Wine takes it from the registry (HKEY_CURRENT_USER
#   "Control Panel\Desktop", LogPixels) when a program starts, and the
#   registry belongs to the prefix that every test of the run shares.
# The prefix is a copy of the caller's (WINEPREFIX) with a Wine server of its
# own; both it and the display go when the program ends.
set -u
dpi=
if [ "${1:-}" = --dpi ]; then
    dpi=$2
    shift 2
fi
here=$(cd "$(dirname "$0")" && pwd)
wine=${PENDREL_WINE:-/usr/lib/wine/wine64}
wineserver=$(dirname "$wine")/wineserver
shared=${WINEPREFIX:?"run-under-wine-alone.sh: WINEPREFIX names no prefix to copy"}

own=$(mktemp -d "${TMPDIR:-/tmp}/pendrel-wine-alone.XXXXXX")
xvfb_pid=
cleanup() {
    WINEPREFIX="$own/prefix" "$wineserver" -k 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$own"
}
trap cleanup EXIT

# The display: Xvfb picks a free number and reports it when it is ready.
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$own/display" </dev/null \
    >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$own/display" ] && break
    sleep 0.1
done
if [ ! -s "$own/display" ]; then
    echo "run-under-wine-alone.sh: Xvfb reported no display" >&2
    exit 1
fi
export DISPLAY=":$(head -n 1 "$own/display")"

# The system folder (DLLs, fonts: hundreds of megabytes that Wine only
# reads) as hard links; what Wine writes (the registry, the .ini files, the
# prefix's own marks) as copies, so the shared prefix never changes.
mkdir "$own/prefix"
for entry in "$shared"/* "$shared"/.[!.]*; do
    [ -e "$entry" ] || continue
    if [ "$(basename "$entry")" = drive_c ]; then
        cp -al "$entry" "$own/prefix/"
    else
        cp -a "$entry" "$own/prefix/"
    fi
done
for file in "$own"/prefix/drive_c/windows/*.ini; do
    [ -f "$file" ] && cp --remove-destination "$shared/${file#"$own"/prefix/}" "$file"
done

export WINEPREFIX="$own/prefix"
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree=;mshtml=}
if [ -n "$dpi" ]; then
    "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
        </dev/null >/dev/null 2>&1
fi
# As in the shared prefix: a crash ends the test instead of opening a dialog.
"$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
    </dev/null >/dev/null 2>&1
status=0
"$here/run-under-wine.sh" "$@" || status=$?
exit "$status"
