#!/usr/bin/env bash
# Starts one Windows program under Wine, as run-under-wine.sh does, on a
# display of another DPI: run-under-wine-at-dpi.sh DPI PROGRAM [ARGS...].
#
# Wine takes the DPI from the registry (HKEY_CURRENT_USER "Control
# Panel\Desktop", LogPixels) when a program starts, and the registry belongs
# to the Wine prefix that every test of the run shares. So the program runs
# in a prefix of its own, a copy of the caller's (WINEPREFIX), with a Wine
# server of its own; tests that start meanwhile in the shared prefix keep
# its DPI.
set -u
dpi=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
wine=${PENDREL_WINE:-/usr/lib/wine/wine64}
wineserver=$(dirname "$wine")/wineserver
shared=${WINEPREFIX:?"run-under-wine-at-dpi.sh: WINEPREFIX names no prefix to copy"}

own=$(mktemp -d "${TMPDIR:-/tmp}/pendrel-wine-dpi.XXXXXX")
cleanup() {
    WINEPREFIX="$own" "$wineserver" -k 2>/dev/null
    rm -rf "$own"
}
trap cleanup EXIT
# The system folder (DLLs, fonts: hundreds of megabytes that Wine only
# reads) as hard links; what Wine writes (the registry, the .ini files, the
# prefix's own marks) as copies, so the shared prefix never changes.
for entry in "$shared"/* "$shared"/.[!.]*; do
    [ -e "$entry" ] || continue
    if [ "$(basename "$entry")" = drive_c ]; then
        cp -al "$entry" "$own/"
    else
        cp -a "$entry" "$own/"
    fi
done
for file in "$own"/drive_c/windows/*.ini; do
    [ -f "$file" ] && cp --remove-destination "$shared/${file#"$own"/}" "$file"
done

export WINEPREFIX="$own"
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree=;mshtml=}
"$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
    </dev/null >/dev/null 2>&1
# As in the shared prefix: a crash ends the test instead of opening a dialog.
"$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
    </dev/null >/dev/null 2>&1
status=0
"$here/run-under-wine.sh" "$@" || status=$?
exit "$status"
