#!/bin/sh
# Builds an older commit beside the working tree and runs one benchmark
# program of both, interleaved (old, new, old, new, ...), printing each
# case's median before and after, their ratio and, where the case counts
# llvmpipe's own draw and read-back (draw_read_ms), each side's frame time
# over it. The machine's load is printed before and after the rounds: on a
# shared machine only medians of alternating rounds compare.
# Mesa's shader disk cache is off unless MESA_SHADER_CACHE_DISABLE is set.
# usage: scripts/bench-compare.sh COMMIT [BENCH] [FILTER] [ROUNDS]
#   BENCH   benchmark program name (default bench_frames)
#   FILTER  --benchmark_filter regex (default: every case)
#   ROUNDS  alternations of old and new (default 3)
# Needs a display for GL benchmarks: run it through scripts/with-display.sh.
set -eu
cd "$(dirname "$0")/.."
commit=$1
bench=${2:-bench_frames}
filter=${3:-.}
rounds=${4:-3}
# QV_BENCH_BEFORE=DIR keeps the older commit's checkout and build in DIR for
# the next run (which then builds only what changed); by default both go.
if [ -n "${QV_BENCH_BEFORE:-}" ]; then
    old=$QV_BENCH_BEFORE
    [ -e "$old/.git" ] || git worktree add --detach "$old" "$commit" >/dev/null
    git -C "$old" checkout --detach -q "$commit"
else
    old=$(mktemp -d /tmp/qv-bench-old.XXXXXX)
    trap 'git worktree remove --force "$old" >/dev/null 2>&1 || true' EXIT
    git worktree add --detach "$old" "$commit" >/dev/null
fi
# Only the benchmark program (and the plug-in it loads) in each tree.
build() {
    (cd "$1" && CCACHE_BASEDIR=$(pwd) cmake -S . -B build -G Ninja \
        -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null &&
        cmake --build build --target "$bench" >/dev/null)
}
build "$old"
build .
out=$(mktemp -d /tmp/qv-bench-out.XXXXXX)
MESA_SHADER_CACHE_DISABLE=${MESA_SHADER_CACHE_DISABLE:-true}
export MESA_SHADER_CACHE_DISABLE
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores; MESA_SHADER_CACHE_DISABLE=$MESA_SHADER_CACHE_DISABLE"
for round in $(seq "$rounds"); do
    for side in old new; do
        dir=$([ "$side" = old ] && echo "$old/build" || echo build)
        # JSON, as the CSV writer stops at the first case whose counters
        # differ from the first case's.
        "$dir/bench/$bench" --benchmark_filter="$filter" --benchmark_format=json \
            >"$out/$side.$round.json" 2>/dev/null || true
    done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$out" "$rounds" <<'PY'
import json, sys, statistics, glob
out, rounds = sys.argv[1], int(sys.argv[2])
def runs(side):
    t = {}
    for f in sorted(glob.glob(f"{out}/{side}.*.json")):
        try:
            found = json.load(open(f))["benchmarks"]
        except (ValueError, KeyError):
            continue  # a run that died: its cases count in no median
        for run in found:
            if not run.get("error_occurred"):
                t.setdefault(run["name"], []).append(run)
    return t
def median(found, key):
    return statistics.median(float(run[key]) for run in found)
def overDraw(found):
    # per round, so that a slow round's frame is set against its own draw
    ratios = [run["real_time"] / run["draw_read_ms"] for run in found if run.get("draw_read_ms")]
    return f"{statistics.median(ratios):9.2f}" if ratios else f"{'':9s}"
old, new = runs("old"), runs("new")
print(f"{'case (medians of ' + str(rounds) + ' rounds)':60s} {'before':>10s} {'after':>10s} {'ratio':>7s}"
      f" {'before/dr':>9s} {'after/dr':>9s}")
for name in old:
    if name in new:
        b, a = median(old[name], "real_time"), median(new[name], "real_time")
        print(f"{name:60s} {b:10.2f} {a:10.2f} {a / b:7.2f} {overDraw(old[name])} {overDraw(new[name])}")
print("dr: llvmpipe's own draw and read-back (draw_read_ms) of the same run")
PY
rm -rf "$out"
