#!/usr/bin/env bash
# Runs the accessibility check against PROGRAM in a sandbox: a D-Bus session
# and an X server of its own, a throw-away home, and no network (a new
# network namespace, where the system allows one), since the program asks
# its web server for updates on start.
#   run_a11y.sh PROGRAM
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
program="$1"

home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/runtime"

sandbox=()
if unshare --net true 2>/dev/null; then
    sandbox=(unshare --net --)
else
    echo "run_a11y: no network namespace available; running with the host's network" >&2
fi

# Debian's own interpreter: python3-pyatspi is installed for it, not for
# whatever python3 comes first on PATH.
exec env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$home/runtime" \
    "${sandbox[@]}" timeout --kill-after=10 180 \
    dbus-run-session -- /usr/bin/python3 "$here/mainwindow_a11y.py" "$program"
