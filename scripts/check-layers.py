#!/usr/bin/env python3
"""Fails when an include crosses a wall between the plug-in's folders.

The product folders form layers: each may include only the folders listed
for it below (and itself). Third-party headers are walled in the same way:
GL, glad and GLFW belong to engine/, Lua to lua/ and the folders below it
that only lua/ may include (sandbox/, lua53/), the HTTP client to lua/,
glslang to measure/.
usage: check-layers.py [ROOT]   (default: the repository holding this script)
"""
import os
import re
import sys

# Folder -> the other product folders it may include, lowest layers first.
ALLOWED = {
    # The parameter bank's table: plain facts every layer may read.
    "model": set(),
    "sdk": set(),
    "support": {"model", "sdk"},
    "translate": {"model", "support"},
    "measure": {"model", "support"},
    "engine": {"model", "sdk", "support", "translate", "measure", "embedded"},
    "base": {"model", "sdk", "support", "engine"},
    "bridge": {"model", "sdk", "support", "base", "embedded"},
    "storage": {"model", "sdk", "support", "base"},
    "ui": {"model", "sdk", "support", "translate", "base", "bridge", "storage", "embedded"},
    # Code derived from Lua's own libraries: Lua's headers and nothing of ours.
    "lua53": set(),
    # The security boundary around every Lua state; only lua/ builds on it.
    "sandbox": {"model", "sdk", "support", "base", "lua53"},
    "lua": {"model", "sdk", "support", "translate", "engine", "base", "bridge", "embedded", "sandbox"},
    "host": {"model", "sdk", "support", "translate", "engine", "base", "bridge", "storage", "ui", "lua", "generated"},
    # The host simulator, one sub-folder a concern. Below qvhost/ it knows the
    # host's interface only, never this plug-in's folders.
    "testhost/os": {"sdk"},
    "testhost/images": {"sdk", "testhost/os"},
    "testhost/host": {"sdk", "testhost/os"},
    "testhost/project": {"sdk", "testhost/os", "testhost/host"},
    "testhost/effect": {"sdk", "testhost/os", "testhost/images", "testhost/host", "testhost/project"},
    "testhost/suites": {"sdk", "testhost/os", "testhost/images", "testhost/host", "testhost/project",
                        "testhost/effect"},
    "testhost/scripting": {"sdk", "embedded", "testhost/os", "testhost/host"},
    # qvhost watch's window: pixels and keys, nothing of the host or plug-in.
    "testhost/window": set(),
    # The command line is this plug-in's own tool: it may name its parameters
    # and messages.
    "testhost/qvhost": {"model", "sdk", "base", "translate", "engine", "testhost/os", "testhost/images", "testhost/host",
                        "testhost/project", "testhost/effect", "testhost/suites", "testhost/scripting",
                        "testhost/window"},
}
# Build outputs that are not folders of the tree but count as included folders.
GENERATED = {"embedded", "generated"}
# Third-party headers, by the start of their include path, and the folders
# that may use them: the plug-in's GL is the engine's, the simulator's window
# has its own.
THIRD_PARTY = {
    "glad/": {"engine", "testhost/window"},
    "GLFW/": {"engine", "testhost/window"},
    "GL/": {"engine"},
    "lua.h": {"lua", "sandbox", "lua53"},
    "lua.hpp": {"lua", "sandbox", "lua53"},
    "lauxlib.h": {"lua", "sandbox", "lua53"},
    "lualib.h": {"lua", "sandbox", "lua53"},
    "httplib.h": {"lua"},
    "glslang/": {"measure"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.MULTILINE)
SOURCES = (".h", ".hpp", ".cpp", ".c")


def assert_acyclic():
    """The table itself must be layers: no folder reaches back to itself."""
    def reaches(start, node, seen):
        for other in ALLOWED.get(node, ()):
            if other == start or (other not in seen and reaches(start, other, seen | {other})):
                return True
        return False
    loops = [folder for folder in ALLOWED if reaches(folder, folder, {folder})]
    assert not loops, f"the layer table has a loop through {loops}"


def crossings(root):
    """Yields (file, line, message) for every include that crosses a wall."""
    for folder, allowed in ALLOWED.items():
        top = os.path.join(root, folder)
        for dirpath, _, files in os.walk(top):
            for name in sorted(files):
                if name.endswith(SOURCES):
                    path = os.path.join(dirpath, name)
                    yield from check_file(root, path, folder, allowed)


def folder_of(target):
    """The layer an include path names: its first folder, or the first two
    when the first is split into layers of its own (testhost/)."""
    parts = target.split("/")
    two = "/".join(parts[:2])
    return two if len(parts) > 2 and two in ALLOWED else parts[0]


def check_file(root, path, folder, allowed):
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    for match in INCLUDE.finditer(text):
        quote, target = match.groups()
        line = text.count("\n", 0, match.start()) + 1
        where = os.path.relpath(path, root)
        if quote == '"' and "/" in target:
            other = folder_of(target)
            known = other in ALLOWED or other in GENERATED or other == "testhost"
            if known and other != folder and other not in allowed:
                yield where, line, f'{folder}/ may not include "{target}"'
        for prefix, owners in THIRD_PARTY.items():
            if target.startswith(prefix) and folder not in owners:
                yield where, line, f"{target} belongs to {'/, '.join(sorted(owners))}/ only"


def main():
    assert_acyclic()
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    found = list(crossings(os.path.abspath(root)))
    for where, line, message in found:
        print(f"{where}:{line}: {message}")
    if found:
        print(f"{len(found)} include(s) cross a wall between layers", file=sys.stderr)
        return 1
    print("includes keep to their layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
