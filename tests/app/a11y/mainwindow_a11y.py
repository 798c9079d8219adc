#!/usr/bin/python3
"""Drives Pendrel's main window from the outside, through the desktop
accessibility bus (AT-SPI), the way a screen reader or a test robot sees it.

    mainwindow_a11y.py PROGRAM

Must run inside its own D-Bus session (dbus-run-session); starts its own X
server (Xvfb). Starts PROGRAM with a file on its command line, finds the
controls by role and accessible name, checks the five results against
md5sum, sha1sum, sha256sum, sha512sum and zlib's CRC-32, then puts
checksums into the "Hash" field, presses "Verify" and reads each result
field's accessible description; reads the menus' names and the keys that
open them. Exits 0 when every check passes.
"""

import os
import select
import signal
import subprocess
import sys
import tempfile
import time
import zlib

# Whole-run limit: the script ends with a clear message instead of hanging.
RUN_LIMIT_SECONDS = 120
# Limit for each awaited condition (window up, results in, Verify seen).
WAIT_SECONDS = 60

MATCHES = "Matches the expected checksum"
DIFFERS = "Does not match the expected checksum"

# Accessible name of each result field, and the tool that checks it.
RESULT_TOOLS = {
    "MD5": "md5sum",
    "SHA-1": "sha1sum",
    "SHA-256": "sha256sum",
    "SHA-512": "sha512sum",
}
RESULT_NAMES = ["CRC-32", "MD5", "SHA-1", "SHA-256", "SHA-512"]

# The menu bar as a screen reader reads it: each menu's name, the key that
# opens it, and its entries' names (the access keys' marks are no part of
# any name).
MENUS = [
    ("File", "Alt+F", ["Browse...", "Exit"]),
    ("Results", "Alt+R", ["Copy to clipboard", "Export to file..."]),
    ("Settings", "Alt+S", ["Lowercase", "Uppercase", "CRC-32", "MD5", "SHA-1", "SHA-256",
                           "SHA-512", "Reset to Defaults"]),
    ("Help", "Alt+H", ["Online Help", "Update Notifications", "Send Feedback...", "About..."]),
]


class CheckFailed(Exception):
    pass


def log(message):
    print(f"a11y: {message}", flush=True)


def start_x_server():
    """Starts Xvfb on a display number it picks itself (-displayfd), so runs
    in parallel never race for one."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp", "-screen", "0", "1024x768x24"],
        pass_fds=[write_end],
        stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL,
    )
    os.close(write_end)
    data = b""
    deadline = time.monotonic() + WAIT_SECONDS
    while not data.endswith(b"\n"):
        remaining = deadline - time.monotonic()
        if remaining <= 0 or not select.select([read_end], [], [], remaining)[0]:
            server.kill()
            raise CheckFailed("Xvfb did not report its display")
        chunk = os.read(read_end, 64)
        if not chunk:
            server.kill()
            raise CheckFailed("Xvfb ended before reporting its display")
        data += chunk
    os.close(read_end)
    return server, ":" + data.decode().strip()


def wait_for(what, probe):
    """Polls probe() until it returns something true; fails after WAIT_SECONDS."""
    deadline = time.monotonic() + WAIT_SECONDS
    last_error = None
    while time.monotonic() < deadline:
        try:
            value = probe()
            if value:
                return value
        except CheckFailed:
            raise
        except Exception as error:  # the tree changes while we read it
            last_error = error
        time.sleep(0.1)
    detail = f" (last error: {last_error})" if last_error else ""
    raise CheckFailed(f"timed out waiting for {what}{detail}")


def fresh(node):
    # libatspi caches names, descriptions and states and refreshes them only
    # from events, which this script does not pump: always ask the program.
    node.clear_cache()
    return node


def find_application(pyatspi, pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def collect_controls(pyatspi, app):
    """All named text fields and push buttons of the window, by role and name."""
    wanted = {pyatspi.ROLE_TEXT: "text", pyatspi.ROLE_PUSH_BUTTON: "button"}
    found = {}

    def walk(node, depth):
        if node is None or depth > 12:
            return
        kind = wanted.get(node.getRole())
        if kind and node.name:
            found[(kind, node.name)] = node
        for index in range(node.childCount):
            walk(node.getChildAtIndex(index), depth + 1)

    walk(app, 0)
    return found


def text_of(node):
    return fresh(node).queryText().getText(0, -1)


def description_of(node):
    return fresh(node).description


def enabled(pyatspi, node):
    return fresh(node).getState().contains(pyatspi.STATE_SENSITIVE)


def find_role(node, role, depth=0):
    if node is None or depth > 12:
        return None
    if node.getRole() == role:
        return node
    for index in range(node.childCount):
        found = find_role(node.getChildAtIndex(index), role, depth + 1)
        if found is not None:
            return found
    return None


def key_binding(node):
    action = fresh(node).queryAction()
    return action.getKeyBinding(0) if action.nActions else ""


def read_menus(pyatspi, app):
    """The menu bar's menus as (name, key, entry names); separators have no name."""
    bar = find_role(app, pyatspi.ROLE_MENU_BAR)
    if bar is None:
        raise CheckFailed("the window has no menu bar")
    menus = []
    for index in range(fresh(bar).childCount):
        menu = bar.getChildAtIndex(index)
        entries = []
        popup = find_role(menu, pyatspi.ROLE_POPUP_MENU) or find_role(menu, pyatspi.ROLE_MENU)
        for entry_index in range(popup.childCount if popup is not None else 0):
            name = fresh(popup.getChildAtIndex(entry_index)).name
            if name:
                entries.append(name)
        menus.append((fresh(menu).name, key_binding(menu), entries))
    return menus


def expected_digests(path):
    digests = {}
    for name, tool in RESULT_TOOLS.items():
        output = subprocess.run([tool, path], check=True, capture_output=True, text=True).stdout
        digests[name] = output.split()[0]
    with open(path, "rb") as file:
        digests["CRC-32"] = f"{zlib.crc32(file.read()) & 0xFFFFFFFF:08x}"
    return digests


def set_hash_field(field, text):
    editable = fresh(field).queryEditableText()
    if not editable.setTextContents(text):
        raise CheckFailed("the Hash field refused new text")


def press(pyatspi, button):
    action = fresh(button).queryAction()
    for index in range(action.nActions):
        if action.getName(index) in ("press", "click", "Press"):
            action.doAction(index)
            return
    action.doAction(0)


def check_verify(pyatspi, controls, expected_text, matching):
    """Puts expected_text into "Hash", presses "Verify" and checks that exactly
    the fields named in matching describe themselves as matching."""
    hash_field = controls[("text", "Hash")]
    set_hash_field(hash_field, expected_text)
    wait_for(
        "the Hash field to take the text",
        lambda: text_of(hash_field).lower() == expected_text.lower(),
    )
    press(pyatspi, controls[("button", "Verify")])
    want = {name: MATCHES if name in matching else DIFFERS for name in RESULT_NAMES}

    def outcome():
        got = {name: description_of(controls[("text", name)]) for name in RESULT_NAMES}
        return got if got == want else None

    try:
        wait_for("the Verify outcome", outcome)
    except CheckFailed:
        got = {name: description_of(controls[("text", name)]) for name in RESULT_NAMES}
        raise CheckFailed(f"Verify with {expected_text!r}: expected {want}, read {got}")


def run_checks(program, sample):
    import pyatspi  # after DISPLAY is set: libatspi looks for the bus there

    digests = expected_digests(sample)
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
    started = time.monotonic()
    process = subprocess.Popen([program, sample], env=env)
    try:
        def application():
            if process.poll() is not None:
                raise CheckFailed(f"the program ended with status {process.returncode}")
            return find_application(pyatspi, process.pid)

        app = wait_for("the program on the accessibility bus", application)
        needed = [("text", name) for name in ["File", "File Size", "Hash"] + RESULT_NAMES]
        needed += [("button", name) for name in ["Browse...", "Paste", "Verify"]]
        needed += [("button", "Copy " + name) for name in ["File Size"] + RESULT_NAMES]

        def all_controls():
            controls = collect_controls(pyatspi, app)
            return controls if all(key in controls for key in needed) else None

        try:
            controls = wait_for("the main window's controls", all_controls)
        except CheckFailed:
            have = sorted(collect_controls(pyatspi, app))
            raise CheckFailed(f"controls missing; found {have}")
        log(f"window and controls found after {time.monotonic() - started:.1f} s")

        menus = read_menus(pyatspi, app)
        if menus != MENUS:
            raise CheckFailed(f"the menus read {menus}, expected {MENUS}")

        # Browse is disabled while the job runs: enabled again means done.
        def results():
            if not enabled(pyatspi, controls[("button", "Browse...")]):
                return None
            texts = {name: text_of(controls[("text", name)]) for name in RESULT_NAMES}
            return texts if all(texts.values()) else None

        texts = wait_for("the five results", results)
        log(f"results in after {time.monotonic() - started:.1f} s")

        if text_of(controls[("text", "File")]) != sample:
            raise CheckFailed(f"File shows {text_of(controls[('text', 'File')])!r}, not {sample!r}")
        size_text = text_of(controls[("text", "File Size")])
        size_digits = "".join(c for c in size_text if c.isdigit())
        if size_digits != str(os.path.getsize(sample)) or not size_text.endswith(" bytes"):
            raise CheckFailed(f"File Size shows {size_text!r} for {os.path.getsize(sample)} bytes")
        for name in RESULT_NAMES:
            if texts[name].lower() != digests[name]:
                raise CheckFailed(f"{name} shows {texts[name]!r}, expected {digests[name]}")

        for name in RESULT_NAMES:
            if description_of(controls[("text", name)]):
                raise CheckFailed(f"{name} describes an outcome before any Verify")

        # A checksum as the tools print it (lower case) matches its field
        # whatever case the fields show.
        check_verify(pyatspi, controls, digests["SHA-256"], {"SHA-256"})
        check_verify(pyatspi, controls, digests["MD5"].upper(), {"MD5"})
        check_verify(pyatspi, controls, "0" * 64, set())
        log(f"all checks passed after {time.monotonic() - started:.1f} s")
    finally:
        process.terminate()
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def on_run_limit(signum, frame):
    raise CheckFailed(f"the whole run took longer than {RUN_LIMIT_SECONDS} s")


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    program = os.path.abspath(sys.argv[1])
    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        print("a11y: no D-Bus session; run me under dbus-run-session", file=sys.stderr)
        return 2
    signal.signal(signal.SIGALRM, on_run_limit)
    signal.alarm(RUN_LIMIT_SECONDS)
    server = None
    try:
        server, display = start_x_server()
        os.environ["DISPLAY"] = display
        with tempfile.TemporaryDirectory(prefix="pendrel-a11y-") as folder:
            # A name with a blank, as file managers pass them, and a size
            # that is not a round number of blocks.
            sample = os.path.join(folder, "sample file.bin")
            with open(sample, "wb") as file:
                file.write(bytes(range(256)) * 4096 + b"tail")
            run_checks(program, sample)
        return 0
    except CheckFailed as failure:
        print(f"a11y: FAILED: {failure}", file=sys.stderr)
        return 1
    finally:
        signal.alarm(0)
        if server is not None:
            server.terminate()
            server.wait()


if __name__ == "__main__":
    sys.exit(main())
