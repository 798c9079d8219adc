#!/usr/bin/env bash
# Start-up time as a user sees it: from starting a program to its main window
# being mapped on the X display ($DISPLAY), over several runs.
#   bench/window-start.sh RUNS TITLE COMMAND [ARG...]
# TITLE is a part of the window's title; each run's program is ended once the
# window is up. Prints every run's time and the median, in milliseconds. For
# the Windows build run it as COMMAND = wine64 pendrel.exe, with a Wine server
# already running (wineserver -p), as a Windows desktop would have.
set -euo pipefail
runs=$1 title=$2
shift 2

times=()
for ((run = 1; run <= runs; run++)); do
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 &
    pid=$!
    until xwininfo -root -tree 2>/dev/null | grep -q "\"[^\"]*$title"; do
        if ! kill -0 "$pid" 2>/dev/null; then
            echo "window-start: the program ended before its window appeared" >&2
            exit 1
        fi
        sleep 0.005
    done
    end=$(date +%s%N)
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    # Let the window go before the next run looks for it.
    while xwininfo -root -tree 2>/dev/null | grep -q "\"[^\"]*$title"; do sleep 0.05; done
    times+=($(((end - start) / 1000000)))
done
printf 'run %s ms\n' "${times[@]}"
printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR] = $1} END {print "median " a[int((NR + 1) / 2)] " ms"}'
