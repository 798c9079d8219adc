#!/usr/bin/env python3
"""Checks that the Windows program is built with the stack protector and the
fortified calls, in every object of ours that goes into it:

  windows_hardening_check.py OBJDUMP NM PROGRAM.exe SOURCE_DIR BINARY_DIR

- Every compile unit of pendrel.exe that comes from this tree (its sources,
  and what the build generates from them: moc, resources, plugin imports) was
  compiled with -fstack-protector-strong and optimised (the compiler records
  both in the unit's debug information), and its compile command in the
  build's compile_commands.json ends up defining _FORTIFY_SOURCE=2. Below -O1
  MinGW's headers turn fortification off without a word.
- pendrel.exe holds the protector's guard and failure handler and at least
  one checked copy (__memcpy_chk and its kind), which only fortified callers
  pull in, all linked in statically: it imports no libssp DLL.

An object shows a protector's symbol only where one of its functions keeps an
array or a local's address, and a checked call only where it copies into a
buffer of known size; so each object is checked through what the compiler
recorded for it, and the symbols in the program as a whole.
"""

import json
import re
import shlex
import subprocess
import sys
from pathlib import Path


def main():
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    objdump, nm, program, source_dir, binary_dir = sys.argv[1:]
    program = Path(program)
    ours = (str(Path(source_dir).resolve()) + "/", str(Path(binary_dir).resolve()) + "/")
    failures = []

    units = compile_units(objdump, program)
    own_units = {name: producer for name, producer in units.items() if name.startswith(ours)}
    if not own_units:
        sys.exit(f"FAIL: {program} has no debug information of ours: the check needs the windows "
                 "preset's build (RelWithDebInfo), before stripping")

    commands = compile_commands(Path(binary_dir) / "compile_commands.json")
    for name, producer in sorted(own_units.items()):
        words = producer.split()
        if "-fstack-protector-strong" not in words:
            failures.append(f"{name}: compiled without -fstack-protector-strong ({producer})")
        optimisation = [w for w in words if re.fullmatch(r"-O[0-9sgz]?|-Ofast", w)]
        if not optimisation or optimisation[-1] in ("-O0", "-Og"):
            failures.append(f"{name}: compiled without optimisation, so not fortified ({producer})")
        if name not in commands:
            failures.append(f"{name}: not in compile_commands.json")
        elif fortify_level(commands[name]) < 2:
            failures.append(f"{name}: compiled without _FORTIFY_SOURCE=2")
    print(f"checked {len(own_units)} compile units of ours in {program.name}")

    symbols = defined_symbols(nm, program)
    for symbol in ("__stack_chk_guard", "__stack_chk_fail"):
        if symbol not in symbols:
            failures.append(f"{program.name} has no {symbol}: no stack protector is linked in")
    checked_calls = sorted(s for s in symbols if re.fullmatch(r"__[a-z0-9]+_chk", s))
    if checked_calls:
        print(f"{program.name} holds the checked calls {' '.join(checked_calls)}")
    else:
        failures.append(f"{program.name} holds no checked call (__memcpy_chk, ...): nothing is fortified")
    imports = imported_dlls(objdump, program)
    if any(dll.lower().startswith("libssp") for dll in imports):
        failures.append(f"{program.name} imports libssp instead of linking it: {' '.join(imports)}")

    for failure in failures:
        print(f"FAIL: {failure}", file=sys.stderr)
    if failures:
        sys.exit(f"windows_hardening_check: {len(failures)} problem(s)")
    print("windows_hardening_check: all passed")


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def compile_units(objdump, program):
    """Source file -> producer (compiler and options) of each compile unit."""
    units = {}
    producer = None
    for line in run(objdump, "--dwarf=info", "--dwarf-depth=1", str(program)).splitlines():
        if "DW_TAG_compile_unit" in line:
            producer = None
        elif "DW_AT_producer" in line:
            producer = line.split(":", 1)[1].strip()
        elif "DW_AT_name" in line and producer is not None:
            # "DW_AT_name : (indirect line string, offset: 0x1d): /path/file.cpp"
            name = re.search(r"DW_AT_name\s*:\s*(?:\([^)]*\):\s*)?(.*)$", line).group(1)
            units[name.strip()] = producer
            producer = None
    return units


def compile_commands(path):
    entries = json.loads(path.read_text())
    return {entry["file"]: entry.get("command") or shlex.join(entry["arguments"]) for entry in entries}


def fortify_level(command):
    """The _FORTIFY_SOURCE level a compile command leaves defined."""
    level = 0
    for word in shlex.split(command):
        if word == "-U_FORTIFY_SOURCE":
            level = 0
        elif word == "-D_FORTIFY_SOURCE":
            level = 1
        elif word.startswith("-D_FORTIFY_SOURCE="):
            level = int(word.split("=", 1)[1] or 0)
    return level


def defined_symbols(nm, program):
    symbols = set()
    for line in run(nm, "--defined-only", str(program)).splitlines():
        parts = line.split()
        if len(parts) == 3:
            symbols.add(parts[2])
    return symbols


def imported_dlls(objdump, program):
    return re.findall(r"DLL Name: (\S+)", run(objdump, "-p", str(program)))


if __name__ == "__main__":
    main()
