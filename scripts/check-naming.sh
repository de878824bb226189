#!/bin/sh
# Fails when a function or method of ours is not named in lowerCamelCase (the
# rule and its exceptions are in .clang-tidy). Reads the compile commands of
# BUILD_DIR (default build/), which the top CMakeLists exports.
# usage: scripts/check-naming.sh [BUILD_DIR]
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
[ -f "$build/compile_commands.json" ] || { echo "check-naming: no $build/compile_commands.json" >&2; exit 2; }
# Our own sources: the plug-in, the simulator and the benchmarks. Tests follow
# GoogleTest's names; Lua's own library code keeps Lua's.
files=$(/usr/bin/python3 - "$build" <<'PY'
import json, os, sys
root = os.getcwd() + os.sep
ours = ("base", "bridge", "engine", "host", "lua", "measure", "model", "sandbox", "storage", "support",
        "translate", "ui", "testhost", "bench")
for entry in json.load(open(os.path.join(sys.argv[1], "compile_commands.json"))):
    path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    rel = path[len(root):] if path.startswith(root) else ""
    if rel.split(os.sep)[0] in ours and "/third_party/" not in rel and "duktape" not in rel:
        print(path)
PY
)
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# shellcheck disable=SC2086
if ! printf '%s\n' $files | sort -u | xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet >"$log" 2>/dev/null; then
    grep -A3 "readability-identifier-naming" "$log" >&2 || cat "$log" >&2
    echo "check-naming: functions above are not lowerCamelCase" >&2
    exit 1
fi
echo "check-naming: every function name follows the rule"
