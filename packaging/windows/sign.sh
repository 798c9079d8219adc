#!/usr/bin/env bash
# Authenticode-signs Windows files in place with osslsigncode:
#   PENDREL_SIGN_CERT=cert.pem PENDREL_SIGN_KEY=key.pem \
#       [PENDREL_SIGN_PASS_FILE=FILE|-] sign.sh FILE...
# The certificate (PEM or DER, with its chain) and the private key are files
# named by those two variables. A key's pass phrase is read from the file
# that PENDREL_SIGN_PASS_FILE names, or, given "-", from standard input, once
# for all FILEs; it never goes on a command line, where every user of the
# machine can read it in the process list. PENDREL_SIGN_TIMESTAMP may hold a
# time-stamp server's address. With either of the first two variables unset
# nothing is signed: the script says so and succeeds, so that unsigned builds
# stay possible.
set -euo pipefail

if [ -n "${PENDREL_SIGN_PASS:-}" ]; then
    echo "sign: PENDREL_SIGN_PASS is not read: put the pass phrase in a file named by" \
        "PENDREL_SIGN_PASS_FILE, or set PENDREL_SIGN_PASS_FILE=- and give it on standard input" >&2
    exit 1
fi
if [ -z "${PENDREL_SIGN_CERT:-}" ] || [ -z "${PENDREL_SIGN_KEY:-}" ]; then
    echo "sign: PENDREL_SIGN_CERT and PENDREL_SIGN_KEY are not both set: NOT SIGNED: $*"
    exit 0
fi
pass_file="${PENDREL_SIGN_PASS_FILE:-}"
for f in "$PENDREL_SIGN_CERT" "$PENDREL_SIGN_KEY" ${pass_file:+"$pass_file"}; do
    [ "$f" = - ] || [ -r "$f" ] || { echo "sign: cannot read $f" >&2; exit 1; }
done

options=(-certs "$PENDREL_SIGN_CERT" -key "$PENDREL_SIGN_KEY" -h sha256 -n "Pendrel")
[ -n "${PENDREL_SIGN_TIMESTAMP:-}" ] && options+=(-ts "$PENDREL_SIGN_TIMESTAMP")
pass=""
if [ "$pass_file" = - ]; then
    IFS= read -r pass || [ -n "$pass" ] || { echo "sign: no pass phrase on standard input" >&2; exit 1; }
    options+=(-readpass -)
elif [ -n "$pass_file" ]; then
    options+=(-readpass "$pass_file")
fi

for file in "$@"; do
    # osslsigncode writes a new file; the signed one then takes the
    # original's place. A pass phrase from standard input reaches each run
    # through a pipe (printf is built in: no process shows it).
    if [ "$pass_file" = - ]; then
        printf '%s\n' "$pass" | osslsigncode sign "${options[@]}" -in "$file" -out "$file.signed" >/dev/null
    else
        osslsigncode sign "${options[@]}" -in "$file" -out "$file.signed" >/dev/null
    fi
    mv "$file.signed" "$file"
    echo "sign: signed $file"
done
