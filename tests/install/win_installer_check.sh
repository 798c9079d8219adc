#!/usr/bin/env bash
# Checks the Windows installer in a throw-away Wine prefix:
#   PENDREL_SIGN_CERT=cert.pem PENDREL_SIGN_KEY=key.pem PENDREL_SIGN_PASS_FILE=pass \
#       win_installer_check.sh SETUP.exe [HASHJOB_RUNNER.exe]
# SETUP.exe is signed, as scripts/package signs it, with the certificate and
# key those variables name (tests/install/make_signing_cert.sh makes a
# throw-away set, as scripts/test does).
# 1. Signing: the installer verifies with that certificate; one changed byte
#    does not. packaging/windows/sign.sh signs with the key's pass phrase from
#    a file and from standard input, never with it on a command line, and
#    refuses PENDREL_SIGN_PASS, which would put it there.
# 2. The installer installs silently, per machine and then per user: the
#    files, every program and DLL among them signed (the uninstaller too),
#    the Start-menu shortcut, the "Open with" key and the Apps & features
#    entry are there, with the build's version.
# 3. The per-machine pendrel.exe, given a file, starts and keeps its main
#    window up (its results cannot be read from outside the window). Given
#    the engine's hashjob_runner.exe (tests/engine), a copy of it in the
#    installed folder runs the program's hash job there on the installed
#    OpenSSL DLLs and must print the file's SHA-256 and SHA-512.
# 4. Each silent uninstall leaves no file or key of ours, and leaves the
#    user's settings under %APPDATA% as they were.
# 5. While pendrel.exe runs, a silent install over it and a silent uninstall
#    both end with exit code 3 and replace or remove nothing; once it has
#    closed, both go ahead.
# 6. A per-machine install into a folder outside Program Files (also one
#    that only looks inside, and Program Files itself) ends with exit code 4
#    and writes nothing; Wine cannot show the access rules that make Program
#    Files the place (its icacls and cacls are dummies, and it keeps no ACL
#    on a file), so the rule is what is checked. Per user, any folder goes.
# 7. Installed through its pages (keys typed on a virtual display), the
#    finish page's "Run Pendrel" starts the program through the shell, not
#    as a child of the installer, which would hand it its elevated token.
# Needs wine64, xvfb-run, xwininfo, xdotool, openssl and osslsigncode.
set -euo pipefail

[ $# -eq 1 ] || [ $# -eq 2 ] || { echo "usage: $0 SETUP.exe [HASHJOB_RUNNER.exe]" >&2; exit 2; }
for variable in PENDREL_SIGN_CERT PENDREL_SIGN_KEY PENDREL_SIGN_PASS_FILE; do
    [ -r "${!variable:-}" ] || {
        echo "$0: $variable must name the file SETUP.exe was signed with (tests/install/make_signing_cert.sh)" >&2
        exit 2
    }
done
setup="$(realpath "$1")"
runner="${2:+$(realpath "$2")}"
source="$(cd "$(dirname "$0")/../.." && pwd)"
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver

work="$(mktemp -d "${TMPDIR:-/tmp}/pendrel-wininst.XXXXXX")"
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEARCH=win64
# No Mono or Gecko; and no winemenubuilder, which would copy the Start-menu
# shortcut into this machine's own desktop menus.
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe="
cleanup() {
    "$wineserver" -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
pass() { echo "ok: $*"; }

# --- signing ---------------------------------------------------------------
verifies() { osslsigncode verify -CAfile "$PENDREL_SIGN_CERT" -in "$1" >"$work/verify.log" 2>&1; }
cp "$setup" "$work/setup.exe"
if verifies "$work/setup.exe"; then
    pass "the installer is signed and verifies"
else
    fail "the installer does not verify:"; cat "$work/verify.log" >&2
fi
# A byte in the middle of the installer's data, which the signature covers.
cp "$work/setup.exe" "$work/tampered.exe"
size=$(stat -c %s "$work/tampered.exe")
printf '\x55' | dd of="$work/tampered.exe" bs=1 seek=$((size / 2)) conv=notrunc status=none
cmp -s "$work/setup.exe" "$work/tampered.exe" &&
    printf '\xaa' | dd of="$work/tampered.exe" bs=1 seek=$((size / 2)) conv=notrunc status=none
if verifies "$work/tampered.exe"; then
    fail "a changed installer still verifies"
else
    pass "a changed installer does not verify"
fi
# sign.sh on an unsigned copy, with every command line of osslsigncode kept.
osslsigncode remove-signature -in "$work/setup.exe" -out "$work/unsigned.exe" >/dev/null
mkdir "$work/bin"
cat >"$work/bin/osslsigncode" <<RECORD
#!/bin/sh
printf '%s\n' "\$*" >>"$work/osslsigncode-lines"
exec $(command -v osslsigncode) "\$@"
RECORD
chmod +x "$work/bin/osslsigncode"
for pass_from in file "standard input"; do
    signed="$work/by-${pass_from// /-}.exe"
    cp "$work/unsigned.exe" "$signed"
    if [ "$pass_from" = file ]; then
        PATH="$work/bin:$PATH" "$source/packaging/windows/sign.sh" "$signed" >/dev/null 2>&1 </dev/null || true
    else
        PATH="$work/bin:$PATH" PENDREL_SIGN_PASS_FILE=- "$source/packaging/windows/sign.sh" \
            "$signed" >/dev/null 2>&1 <"$PENDREL_SIGN_PASS_FILE" || true
    fi
    verifies "$signed" && pass "sign.sh signs with the pass phrase from a $pass_from" ||
        fail "sign.sh given the pass phrase in a $pass_from made no signature that verifies"
done
# The one way that would put it on a command line.
cp "$work/unsigned.exe" "$work/by-variable.exe"
status=0
PATH="$work/bin:$PATH" PENDREL_SIGN_PASS="$(head -n 1 "$PENDREL_SIGN_PASS_FILE")" PENDREL_SIGN_PASS_FILE="" \
    "$source/packaging/windows/sign.sh" "$work/by-variable.exe" >/dev/null 2>&1 </dev/null || status=$?
if [ "$status" -ne 0 ] && cmp -s "$work/unsigned.exe" "$work/by-variable.exe"; then
    pass "sign.sh refuses a pass phrase in PENDREL_SIGN_PASS and signs nothing"
else
    fail "sign.sh given PENDREL_SIGN_PASS ended with $status and signed"
fi
if grep -qF -- "$(head -n 1 "$PENDREL_SIGN_PASS_FILE")" "$work/osslsigncode-lines"; then
    fail "the pass phrase was on osslsigncode's command line, for every user to see"
else
    pass "the pass phrase is on no command line"
fi
unsigned_check="$(PENDREL_SIGN_CERT='' PENDREL_SIGN_KEY='' "$source/packaging/windows/sign.sh" "$work/tampered.exe")"
case "$unsigned_check" in
*"NOT SIGNED"*) pass "without a certificate the signing step says so" ;;
*) fail "without a certificate the signing step printed: $unsigned_check" ;;
esac

# --- the prefix --------------------------------------------------------------
"$source/scripts/wine-prefix" "$WINEPREFIX"
drive_c="$WINEPREFIX/drive_c"
# Wine names the profile after the Unix user.
profile="$(find "$drive_c/users" -mindepth 1 -maxdepth 1 ! -name Public -print -quit)"
user_name="$(basename "$profile")"
appdata="$profile/AppData/Roaming"
version="$("$source/scripts/version")"

reg_value() { # KEY NAME -> the value's data, empty when absent
    "$wine" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
        sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}
reg_key_exists() { "$wine" reg query "$1" >/dev/null 2>&1; }
# Every file in the prefix but Wine's own scratch: what "left behind" is
# measured against.
prefix_files() {
    (cd "$drive_c" && find . \( -path '*/Temp' -o -path './windows' \) -prune -o -print | sort)
}

# Where each mode puts things: per machine (the default for an
# administrator, as Wine's user is) and per user.
use_mode() { # machine|user
    if [ "$1" = machine ]; then
        switch=""
        root=HKLM
        folder='C:\Program Files\TOLVANE\Pendrel'
        program_dir="$drive_c/Program Files/TOLVANE/Pendrel"
        shortcut="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Pendrel.lnk"
        mode_switch=/AllUsers
    else
        switch=/CurrentUser
        root=HKCU
        folder="C:\\users\\$user_name\\AppData\\Local\\Programs\\TOLVANE\\Pendrel"
        program_dir="$profile/AppData/Local/Programs/TOLVANE/Pendrel"
        shortcut="$appdata/Microsoft/Windows/Start Menu/Programs/Pendrel.lnk"
        mode_switch=/CurrentUser
    fi
    context_key="$root"'\Software\Classes\*\shell\Pendrel'
    uninstall_key="$root"'\Software\Microsoft\Windows\CurrentVersion\Uninstall\TOLVANE Pendrel'
}

install_and_check() { # machine|user
    use_mode "$1"
    # shellcheck disable=SC2086 # no switch at all for the default mode
    if "$wine" "$work/setup.exe" $switch /S >/dev/null 2>&1; then
        "$wineserver" -w
        pass "$1: silent install"
    else
        fail "$1: the silent install failed"
    fi
    for f in pendrel.exe libcrypto-3-x64.dll libssl-3-x64.dll license.txt uninstall.exe; do
        [ -s "$program_dir/$f" ] || fail "$1: $f is not installed in $folder"
    done
    for f in pendrel.exe libcrypto-3-x64.dll libssl-3-x64.dll uninstall.exe; do
        verifies "$program_dir/$f" || { fail "$1: the installed $f does not verify:"; cat "$work/verify.log" >&2; }
    done
    [ -f "$shortcut" ] && pass "$1: the Start-menu shortcut is there" || fail "$1: no Start-menu shortcut"
    if "$wine" reg query "$context_key" 2>/dev/null | tr -d '\r' | grep -q 'REG_SZ *Open with Pendrel$'; then
        pass "$1: the context-menu entry is there"
    else
        fail "$1: no context-menu entry $context_key"
    fi
    command="$("$wine" reg query "$context_key\\command" 2>/dev/null | tr -d '\r' | grep REG_SZ || true)"
    case "$command" in
    *"\"$folder\\pendrel.exe\" \"%1\"") pass "$1: the context-menu command opens the file with the installed program" ;;
    *) fail "$1: the context-menu command is: $command" ;;
    esac

    declare -A expected=(
        [DisplayName]="Pendrel"
        [Publisher]="TOLVANE"
        [DisplayVersion]="$version"
        [DisplayIcon]="\"$folder\\pendrel.exe\",0"
        [InstallLocation]="$folder"
        [UninstallString]="\"$folder\\uninstall.exe\" $mode_switch"
        [QuietUninstallString]="\"$folder\\uninstall.exe\" $mode_switch /S"
    )
    for name in "${!expected[@]}"; do
        actual="$(reg_value "$uninstall_key" "$name")"
        [ "$actual" = "${expected[$name]}" ] || fail "$1: Apps & features $name is '$actual', not '${expected[$name]}'"
    done
    size_kb=$(($(reg_value "$uninstall_key" EstimatedSize)))
    on_disk_kb=$(du -sk "$program_dir" | cut -f1)
    # The entry's size is the installed folder's, within rounding.
    if [ "$size_kb" -gt $((on_disk_kb / 2)) ] && [ "$size_kb" -le $((on_disk_kb * 2)) ]; then
        pass "$1: Apps & features entry, version $version, size ${size_kb} KiB"
    else
        fail "$1: Apps & features EstimatedSize is ${size_kb} KiB for ${on_disk_kb} KiB on disk"
    fi
}

uninstall_and_check() { # machine|user
    use_mode "$1"
    quiet="$(reg_value "$uninstall_key" QuietUninstallString)"
    # Run as Apps & features would: the quoted program, then its switches.
    # The uninstaller copies itself away and returns at once; the Wine
    # server waits for that copy too.
    uninstaller="${quiet#\"}"
    uninstaller="${uninstaller%%\"*}"
    read -r -a switches <<<"${quiet##*\" }"
    "$wine" "$uninstaller" "${switches[@]}" >/dev/null 2>&1 || fail "$1: the silent uninstall failed"
    "$wineserver" -w
    prefix_files >"$work/files-after"
    if diff "$work/files-before" "$work/files-after" >"$work/files.diff"; then
        pass "$1: the uninstall leaves no file of ours"
    else
        fail "$1: files differ after the uninstall:"; cat "$work/files.diff" >&2
    fi
    for key in "$context_key" "$uninstall_key"; do
        reg_key_exists "$key" && fail "$1: $key is still there after the uninstall"
    done
    if grep -qi 'pendrel' "$WINEPREFIX/system.reg" "$WINEPREFIX/user.reg"; then
        fail "$1: the registry still names Pendrel:"; grep -i 'pendrel' "$WINEPREFIX/system.reg" "$WINEPREFIX/user.reg" >&2
    else
        pass "$1: the uninstall leaves no registry key of ours"
    fi
    [ "$(sha256sum "$appdata/TOLVANE/Pendrel/settings.ini")" = "$settings_before" ] &&
        pass "$1: the user's settings in %APPDATA% are kept" || fail "$1: the user's settings in %APPDATA% changed"
}

# The user's settings from an earlier run, which the uninstall must keep.
mkdir -p "$appdata/TOLVANE/Pendrel"
printf '\xef\xbb\xbf[Settings]\r\nCase=Uppercase\r\n' >"$appdata/TOLVANE/Pendrel/settings.ini"
settings_before="$(sha256sum "$appdata/TOLVANE/Pendrel/settings.ini")"
prefix_files >"$work/files-before"

# --- per machine, and the installed program ----------------------------------
install_and_check machine
printf 'abc' >"$drive_c/sample.txt"
# Started inside a virtual display; it passes when the main window is up and
# the program is still running a while after it appeared.
cat >"$work/run-program.sh" <<'RUN'
set -u
"$1" wineboot >/dev/null 2>&1
"$1" 'C:\Program Files\TOLVANE\Pendrel\pendrel.exe' 'C:\sample.txt' >/dev/null 2>&1 &
program=$!
# Ended by the Wine server below; no job notice from bash.
disown "$program"
shown=no
for _ in $(seq 1 120); do
    if xwininfo -root -tree 2>/dev/null | grep -q '"[^"]*Pendrel[^"]*": ("pendrel.exe"'; then
        shown=yes
        break
    fi
    kill -0 "$program" 2>/dev/null || break
    sleep 1
done
sleep 3
if [ "$shown" = yes ] && kill -0 "$program" 2>/dev/null; then
    status=0
else
    status=1
fi
"$2" -k
exit "$status"
RUN
if xvfb-run -a -s "-screen 0 1280x1024x24" bash "$work/run-program.sh" "$wine" "$wineserver" </dev/null; then
    pass "machine: the installed pendrel.exe, given a file, shows its main window and keeps running"
else
    fail "machine: the installed pendrel.exe did not show its main window or ended"
fi
"$wineserver" -w
if [ -n "$runner" ]; then
    # The installed DLLs are the ones found first, beside the runner.
    cp "$runner" "$drive_c/Program Files/TOLVANE/Pendrel/hashjob_runner.exe"
    "$wine" 'C:\Program Files\TOLVANE\Pendrel\hashjob_runner.exe' 'C:\sample.txt' 2>/dev/null |
        tr -d '\r' >"$work/runner.out" || true
    "$wineserver" -w
    rm -f "$drive_c/Program Files/TOLVANE/Pendrel/hashjob_runner.exe"
    # Turns 3 and 4 are SHA-256 and SHA-512, which only OpenSSL gives.
    sha256="$(sha256sum "$drive_c/sample.txt" | cut -d' ' -f1)"
    sha512="$(sha512sum "$drive_c/sample.txt" | cut -d' ' -f1)"
    if grep -qx "3 ${sha256^^}" "$work/runner.out" && grep -qx "4 ${sha512^^}" "$work/runner.out"; then
        pass "machine: the hash job in the installed folder gives SHA-256 and SHA-512 through the installed OpenSSL"
    else
        fail "machine: the hash job in the installed folder printed:"; cat "$work/runner.out" >&2
    fi
fi
# What the program may leave beside itself (settings.ini only once a setting
# changes; the probe file is removed at once) is not the installer's to keep.
rm -f "$drive_c/sample.txt"
uninstall_and_check machine

# --- per user ----------------------------------------------------------------
install_and_check user
uninstall_and_check user

# --- a per-machine folder outside Program Files ---------------------------------
# Started through cmd, which hands the installer its command line as written:
# Wine would quote a folder with blanks, which /D= does not take.
setup_windows_path="Z:${work//\//\\}\\setup.exe"
folder_cases=(
    # folder | exit code (4: refused)
    'C:\Pendrel|4'
    'C:\Program Files\..\Pendrel|4'
    'C:\Program FilesX\Pendrel|4'
    'C:\Program Files|4'
    'c:\program files\TOLVANE\.\Pendrel|0'
)
for case in "${folder_cases[@]}"; do
    case_folder="${case%|*}"
    expected="${case##*|}"
    status=0
    "$wine" cmd /c "$setup_windows_path /S /D=$case_folder" >/dev/null 2>&1 || status=$?
    "$wineserver" -w
    if [ "$status" != "$expected" ]; then
        fail "machine, $case_folder: the silent install ended with exit code $status, not $expected"
    elif [ "$expected" = 4 ]; then
        prefix_files >"$work/files-refused"
        if diff "$work/files-before" "$work/files-refused" >"$work/files.diff" &&
            ! grep -qi 'pendrel' "$WINEPREFIX/system.reg" "$WINEPREFIX/user.reg"; then
            pass "machine, $case_folder: refused with exit code 4, nothing written"
        else
            fail "machine, $case_folder: refused, but files or keys were written:"; cat "$work/files.diff" >&2
        fi
    else
        # Inside Program Files once "." is resolved: installed there, under
        # that spelling, and removed again.
        use_mode machine
        location="$(reg_value "$uninstall_key" InstallLocation)"
        [ -f "$program_dir/pendrel.exe" ] && [ "$location" = 'c:\program files\TOLVANE\Pendrel' ] &&
            pass "machine, $case_folder: installed inside Program Files as $location" ||
            fail "machine, $case_folder: installed with InstallLocation '$location'"
        "$wine" "$folder\\uninstall.exe" /AllUsers /S >/dev/null 2>&1 || fail "machine, $case_folder: the uninstall failed"
        "$wineserver" -w
    fi
done

# --- a running Pendrel ---------------------------------------------------------
# Installed per user into a folder without blanks, so that the uninstaller
# can run in place (uninstall.exe /S _?=FOLDER: the usual run copies it away
# and returns 0 at once) and its own exit code is seen; Wine would quote a
# folder with blanks, which that switch does not take. (Per machine, a folder
# outside Program Files is refused.)
running_folder='C:\PendrelRunning'
running_dir="$drive_c/PendrelRunning"
cat >"$work/while-running.sh" <<'RUN'
set -u
wine=$1 wineserver=$2 setup=$3 folder=$4 dir=$5 out=$6
snapshot() { (cd "$dir" && sha256sum -- *) >"$out/$1"; }
"$wine" wineboot >/dev/null 2>&1
"$wine" "$setup" /CurrentUser /S "/D=$folder" >/dev/null 2>&1
echo "$?" >"$out/install-first"
"$wine" "$folder\\pendrel.exe" >/dev/null 2>&1 &
program=$!
disown "$program"
for _ in $(seq 1 120); do
    xwininfo -root -tree 2>/dev/null | grep -q '"[^"]*Pendrel[^"]*": ("pendrel.exe"' && break
    sleep 1
done
# A changed licence shows whether an install replaced the files.
printf 'changed\r\n' >>"$dir/license.txt"
snapshot before
"$wine" "$setup" /CurrentUser /S "/D=$folder" >/dev/null 2>&1
echo "$?" >"$out/install-running"
snapshot after-install
"$wine" "$folder\\uninstall.exe" /S "_?=$folder" >/dev/null 2>&1
echo "$?" >"$out/uninstall-running"
snapshot after-uninstall
kill -0 "$program" 2>/dev/null && echo yes >"$out/was-running"
# Closed as the user would: its window is asked to close.
"$wine" taskkill /IM pendrel.exe >/dev/null 2>&1
for _ in $(seq 1 60); do
    kill -0 "$program" 2>/dev/null || break
    sleep 0.5
done
kill -0 "$program" 2>/dev/null && echo yes >"$out/still-running"
"$wine" "$setup" /CurrentUser /S "/D=$folder" >/dev/null 2>&1
echo "$?" >"$out/install-closed"
snapshot after-closed
"$wineserver" -k
RUN
mkdir -p "$work/running"
xvfb-run -a -s "-screen 0 1280x1024x24" bash "$work/while-running.sh" "$wine" "$wineserver" \
    "$work/setup.exe" "$running_folder" "$running_dir" "$work/running" </dev/null || true
"$wineserver" -w
result() { cat "$work/running/$1" 2>/dev/null || echo "(none)"; }
[ "$(result install-first)" = 0 ] || fail "running: the first install into $running_folder failed"
if [ "$(result was-running)" = yes ]; then
    pass "running: pendrel.exe ran through both tries"
else
    fail "running: pendrel.exe was not running while the installer and uninstaller tried"
fi
for step in install uninstall; do
    code="$(result "$step-running")"
    [ "$code" = 3 ] && pass "running: the silent $step ends with exit code 3" ||
        fail "running: the silent $step while Pendrel runs ended with exit code $code, not 3"
    if cmp -s "$work/running/before" "$work/running/after-$step"; then
        pass "running: the $step replaced or removed nothing"
    else
        fail "running: the $step changed files while Pendrel ran:"
        diff "$work/running/before" "$work/running/after-$step" >&2 || true
    fi
done
[ "$(result still-running)" = yes ] && fail "running: pendrel.exe did not close when asked"
if [ "$(result install-closed)" = 0 ] && ! cmp -s "$work/running/before" "$work/running/after-closed"; then
    pass "running: once Pendrel has closed, the silent install goes ahead and replaces the files"
else
    fail "running: once Pendrel had closed, the silent install ended with $(result install-closed) and replaced nothing"
fi
"$wine" "$running_folder\\uninstall.exe" /S >/dev/null 2>&1 ||
    fail "running: the silent uninstall after Pendrel closed failed"
"$wineserver" -w
[ -e "$running_dir" ] && fail "running: $running_folder is still there after the uninstall" ||
    pass "running: once Pendrel has closed, the silent uninstall removes it"

# --- the finish page -------------------------------------------------------------
# Per machine through every page with the default buttons (Return): licence,
# scope, folder, then the finish page with "Run Pendrel" checked. Wine gives
# every process a full token, elevated or not, so what shows here is who
# started the program: a child of the installer inherits its token, while one
# started through the shell runs as the signed-in user.
cat >"$work/finish-page.sh" <<'RUN'
set -u
wine=$1 wineserver=$2 setup=$3 dir=$4 out=$5
processes() { # NAME -> "ProcessId ParentProcessId" lines
    # Wine's wmic takes no "where"; its columns follow its header line.
    "$wine" wmic process get Name,ParentProcessId,ProcessId 2>/dev/null | tr -cd '[:print:]\n' |
        awk -v name="$1" 'NR == 1 { for (i = 1; i <= NF; i++) column[tolower($i)] = i; next }
            tolower($column["name"]) == name { print $column["processid"], $column["parentprocessid"] }'
}
"$wine" wineboot >/dev/null 2>&1
"$wine" "$setup" >/dev/null 2>&1 &
disown $!
for _ in $(seq 1 60); do
    xdotool search --name 'Pendrel Setup' >/dev/null 2>&1 && break
    sleep 1
done
for _ in 1 2 3; do
    sleep 2
    xdotool key Return
done
for _ in $(seq 1 60); do
    [ -f "$dir/uninstall.exe" ] && break
    sleep 1
done
sleep 3
processes setup.exe >"$out/installer"
xdotool key Return
for _ in $(seq 1 60); do
    processes pendrel.exe >"$out/program"
    [ -s "$out/program" ] && break
    sleep 1
done
"$wineserver" -k
RUN
mkdir -p "$work/finish"
xvfb-run -a -s "-screen 0 1280x1024x24" bash "$work/finish-page.sh" "$wine" "$wineserver" \
    "$work/setup.exe" "$drive_c/Program Files/TOLVANE/Pendrel" "$work/finish" </dev/null || true
"$wineserver" -w
installer_pid="$(cut -d' ' -f1 "$work/finish/installer" 2>/dev/null | head -n 1)"
program_parent="$(cut -d' ' -f2 "$work/finish/program" 2>/dev/null | head -n 1)"
if [ -z "$installer_pid" ] || [ -z "$program_parent" ]; then
    fail "finish page: the installer (pid '$installer_pid') or the program it runs (parent '$program_parent') was not seen"
elif [ "$installer_pid" = "$program_parent" ]; then
    fail "finish page: Pendrel was started as the installer's own child, with its elevated token"
else
    pass "finish page: Pendrel is started through the shell, not by the installer itself"
fi
use_mode machine
"$wine" 'C:\Program Files\TOLVANE\Pendrel\uninstall.exe' /AllUsers /S >/dev/null 2>&1 ||
    fail "finish page: the silent uninstall failed"
"$wineserver" -w
[ -e "$program_dir" ] && fail "finish page: the uninstall left $folder"

if [ "$failures" -ne 0 ]; then
    echo "win_installer_check: $failures check(s) failed" >&2
    exit 1
fi
echo "win_installer_check: all passed"
