#!/usr/bin/env bash
# Authenticode-signs Windows files in place with osslsigncode:
#   PENDREL_SIGN_CERT=cert.pem PENDREL_SIGN_KEY=key.pem sign.sh FILE...
# The certificate (PEM or DER, with its chain) and the private key are files
# named by those two variables; PENDREL_SIGN_PASS may hold the key's pass
# phrase and PENDREL_SIGN_TIMESTAMP a time-stamp server's address. With
# either file variable unset nothing is signed: the script says so and
# succeeds, so that unsigned builds stay possible.
set -euo pipefail

if [ -z "${PENDREL_SIGN_CERT:-}" ] || [ -z "${PENDREL_SIGN_KEY:-}" ]; then
    echo "sign: PENDREL_SIGN_CERT and PENDREL_SIGN_KEY are not both set: NOT SIGNED: $*"
    exit 0
fi
for f in "$PENDREL_SIGN_CERT" "$PENDREL_SIGN_KEY"; do
    [ -r "$f" ] || { echo "sign: cannot read $f" >&2; exit 1; }
done

options=(-certs "$PENDREL_SIGN_CERT" -key "$PENDREL_SIGN_KEY" -h sha256 -n "Pendrel")
[ -n "${PENDREL_SIGN_PASS:-}" ] && options+=(-pass "$PENDREL_SIGN_PASS")
[ -n "${PENDREL_SIGN_TIMESTAMP:-}" ] && options+=(-ts "$PENDREL_SIGN_TIMESTAMP")

for file in "$@"; do
    # osslsigncode writes a new file; the signed one then takes the
    # original's place.
    osslsigncode sign "${options[@]}" -in "$file" -out "$file.signed" >/dev/null
    mv "$file.signed" "$file"
    echo "sign: signed $file"
done
