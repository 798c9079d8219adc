#!/bin/sh
# Runs a test program as a client of a Weston compositor of its own, under
# Wayland (QT_QPA_PLATFORM=wayland). Weston runs with its X11 backend on the X
# display that xvfb-run gave, so that pointer input made there with xdotool
# reaches it as a user's would, and with --debug, which lets
# weston-screenshooter read its output. Exits 77 (skipped) where Weston is
# missing.
set -eu
command -v weston >/dev/null 2>&1 || { echo "under_weston: weston is not installed" >&2; exit 77; }

runtime=$(mktemp -d "${TMPDIR:-/tmp}/pendrel-weston.XXXXXX")
chmod 700 "$runtime"
weston_pid=
cleanup() {
    if [ -n "$weston_pid" ]; then
        kill "$weston_pid" 2>/dev/null || true
        wait "$weston_pid" 2>/dev/null || true
    fi
    rm -rf "$runtime"
}
trap cleanup EXIT

export XDG_RUNTIME_DIR="$runtime"
# The output is the X screen's top-left corner, so its coordinates are the X
# screen's. It is small: a window placed anywhere but where it fits shows
# partly off it.
weston --backend=x11-backend.so --use-pixman --width=360 --height=140 \
    --socket=pendrel-test --idle-time=0 --no-config --debug \
    --log="$runtime/weston.log" &
weston_pid=$!
tries=0
until [ -S "$runtime/pendrel-test" ]; do
    tries=$((tries + 1))
    if [ "$tries" -gt 100 ] || ! kill -0 "$weston_pid" 2>/dev/null; then
        echo "under_weston: Weston did not start:" >&2
        cat "$runtime/weston.log" >&2 || true
        exit 1
    fi
    sleep 0.1
done

status=0
WAYLAND_DISPLAY=pendrel-test QT_QPA_PLATFORM=wayland "$@" || status=$?
exit "$status"
