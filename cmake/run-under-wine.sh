#!/usr/bin/env bash
# Starts one Windows program under Wine for CMake and CTest (the cross
# build's CMAKE_CROSSCOMPILING_EMULATOR): run-under-wine.sh PROGRAM [ARGS...].
#
# The caller provides the Wine prefix (WINEPREFIX, with fonts; see
# scripts/test) and, for window tests, an X display. Under Wine:
# - a Windows program sees only variables named WINE<name>, as <name>, so
#   Qt's QT_* settings are handed on that way;
# - the offscreen platform plugin cannot run the widget tests, so Qt draws
#   through the windows plugin on the given display;
# - QtTest writes nothing to a pipe, so its report goes to a file that is
#   printed afterwards. GoogleTest programs (called with --gtest_* flags)
#   print as they are.
set -u
program=$1
shift

wine=${PENDREL_WINE:-/usr/lib/wine/wine64}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree=;mshtml=}

while IFS= read -r name; do
    export "WINE$name=${!name}"
done < <(compgen -e | grep '^QT_')
export WINEQT_QPA_PLATFORM=windows

for arg in "$@"; do
    case $arg in
        --gtest_*) exec "$wine" "$program" "$@" ;;
    esac
done

report=$(mktemp "${TMPDIR:-/tmp}/qtest-report.XXXXXX")
trap 'rm -f "$report"' EXIT
"$wine" "$program" "$@" -o "Z:$report,txt"
status=$?
cat "$report"
exit "$status"
