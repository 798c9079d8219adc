#!/usr/bin/env bash
# Checks what scripts/package put in dist/:
#   [PENDREL_SIGN_CERT=cert.pem] dist_check.sh DIST_FOLDER WINDOWS_BUILD_APP_FOLDER
# - SHA256SUMS names the zip, the installer and the Debian package, one line
#   each, and every sum matches;
# - the portable zip holds exactly pendrel.exe, the two OpenSSL DLLs and
#   license.txt at its top, with the DLLs and the licence as the build made
#   them and the program stripped of debug information;
# - given the certificate they were signed with, pendrel.exe and both DLLs
#   in the zip and the installer verify with it;
# - libcrypto is OpenSSL of the 3.5 series and pendrel.exe carries Qt of the
#   6.8 series (both long-term support);
# - all three artefacts carry the same version.
set -euo pipefail
dist="$(realpath "$1")"
app="$(realpath "$2")"

failures=0
fail() {
    echo "dist_check: FAILED: $*" >&2
    failures=$((failures + 1))
}
pass() { echo "ok: $*"; }

work="$(mktemp -d "${TMPDIR:-/tmp}/pendrel-dist.XXXXXX")"
trap 'rm -rf "$work"' EXIT

# --- sums -------------------------------------------------------------------
if (cd "$dist" && sha256sum --strict --quiet -c SHA256SUMS); then
    pass "every sum in SHA256SUMS matches"
else
    fail "a sum in SHA256SUMS does not match"
fi
summed="$(cut -d' ' -f3- "$dist/SHA256SUMS" | sort | tr '\n' ' ')"
present="$(cd "$dist" && ls -- *.zip *.exe *.deb | sort | tr '\n' ' ')"
[ "$summed" = "$present" ] && [ "$(wc -l <"$dist/SHA256SUMS")" -eq 3 ] &&
    pass "SHA256SUMS covers the three artefacts: $summed" ||
    fail "SHA256SUMS names '$summed'; dist/ holds '$present'"

# --- one version ------------------------------------------------------------
zip_file="$(ls "$dist"/pendrel-*-win64.zip)"
setup_file="$(ls "$dist"/pendrel-*-win64-setup.exe)"
deb_file="$(ls "$dist"/pendrel_*.deb)"
zip_version="$(basename "$zip_file" | sed 's/^pendrel-\(.*\)-win64\.zip$/\1/')"
setup_version="$(basename "$setup_file" | sed 's/^pendrel-\(.*\)-win64-setup\.exe$/\1/')"
deb_version="$(dpkg-deb -f "$deb_file" Version)"
[ "$zip_version" = "$setup_version" ] && [ "$zip_version" = "$deb_version" ] &&
    pass "zip, installer and Debian package are version $zip_version" ||
    fail "versions differ: zip $zip_version, installer $setup_version, package $deb_version"

# --- the portable zip --------------------------------------------------------
listing="$(unzip -Z1 "$zip_file" | sort | tr '\n' ' ')"
[ "$listing" = "libcrypto-3-x64.dll libssl-3-x64.dll license.txt pendrel.exe " ] &&
    pass "the zip holds the program, both DLLs and license.txt at its top" ||
    fail "the zip holds: $listing"
unzip -q "$zip_file" -d "$work/zip"
cmp -s "$work/zip/license.txt" "$app/license.txt" || fail "license.txt in the zip differs from the build's"
# The DLLs as the build made them, signed or not: the same Authenticode
# digest, which covers all of a file but its signature.
for f in libcrypto-3-x64.dll libssl-3-x64.dll; do
    osslsigncode extract-data -h sha256 -in "$work/zip/$f" -out "$work/zip-$f.digest" >/dev/null 2>&1 &&
        osslsigncode extract-data -h sha256 -in "$app/$f" -out "$work/build-$f.digest" >/dev/null 2>&1 &&
        cmp -s "$work/zip-$f.digest" "$work/build-$f.digest" || fail "$f in the zip differs from the build's"
done
if [ -n "${PENDREL_SIGN_CERT:-}" ]; then
    for f in "$work/zip/pendrel.exe" "$work/zip/libcrypto-3-x64.dll" "$work/zip/libssl-3-x64.dll" "$setup_file"; do
        osslsigncode verify -CAfile "$PENDREL_SIGN_CERT" -in "$f" >"$work/verify.log" 2>&1 &&
            pass "$(basename "$f") is signed and verifies" ||
            { fail "$(basename "$f") does not verify:"; cat "$work/verify.log" >&2; }
    done
fi
# libcrypto carries its release's version text ("OpenSSL 3.5.7 <date>").
crypto_version="$(strings "$work/zip/libcrypto-3-x64.dll" | grep -m1 -oE '^OpenSSL 3\.[0-9]+\.[0-9]+ ' || true)"
case "$crypto_version" in
"OpenSSL 3.5."*) pass "libcrypto-3-x64.dll is ${crypto_version% }" ;;
*) fail "libcrypto-3-x64.dll is '$crypto_version', not OpenSSL 3.5" ;;
esac
# The static Qt inside pendrel.exe keeps its build text ("Qt 6.8.2 (x86_64-...").
qt_version="$(strings "$work/zip/pendrel.exe" | grep -m1 -oE '^Qt 6\.[0-9]+\.[0-9]+ \(' || true)"
case "$qt_version" in
"Qt 6.8."*) pass "pendrel.exe carries ${qt_version% (}" ;;
*) fail "pendrel.exe carries '$qt_version', not Qt 6.8" ;;
esac
if x86_64-w64-mingw32-objdump -h "$work/zip/pendrel.exe" | grep -q '\.debug_'; then
    fail "pendrel.exe in the zip still has debug sections"
elif ! x86_64-w64-mingw32-objdump -h "$work/zip/pendrel.exe" | grep -q '\.rsrc'; then
    fail "pendrel.exe in the zip has no resources (version, icon, manifest)"
else
    pass "pendrel.exe in the zip is stripped and keeps its resources ($(stat -c %s "$work/zip/pendrel.exe") bytes)"
fi

if [ "$failures" -ne 0 ]; then
    echo "dist_check: $failures check(s) failed" >&2
    exit 1
fi
echo "dist_check: all passed"
