#!/usr/bin/env bash
# Makes a throw-away code-signing set for the package checks:
#   make_signing_cert.sh DIR
# writes DIR/cert.pem (self-signed, code signing, valid two days), DIR/key.pem
# (its key, encrypted with a pass phrase) and DIR/pass (that pass phrase,
# readable by its owner only): what PENDREL_SIGN_CERT, PENDREL_SIGN_KEY and
# PENDREL_SIGN_PASS_FILE name for scripts/package and the checks.
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 DIR" >&2; exit 2; }
dir="$1"
mkdir -p "$dir"
(umask 077 && openssl rand -hex 16 >"$dir/pass")
openssl req -x509 -newkey rsa:2048 -days 2 -subj "/CN=Pendrel test signing" \
    -addext extendedKeyUsage=codeSigning -passout "file:$dir/pass" \
    -keyout "$dir/key.pem" -out "$dir/cert.pem" 2>/dev/null
