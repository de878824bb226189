#!/bin/sh
# Installs what is missing, builds, and runs every test twice: a normal build
# (with the one-node render-farm test after it), then one under
# AddressSanitizer and UndefinedBehaviorSanitizer; then the threaded tests
# under ThreadSanitizer; then runs each fuzz target briefly; then the Win64
# build's tests under Wine.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)

# The tests make their temporary files in a folder of this run's own: what is
# left in it after a stage's tests is a test that does not clean up after
# itself, and fails the run.
TMPDIR=$(mktemp -d "${TMPDIR:-/tmp}/qv-test-run-XXXXXX")
export TMPDIR
trap 'rm -rf "$TMPDIR"' EXIT
expect_nothing_left() {
    if [ -n "$(ls -A "$TMPDIR")" ]; then
        echo "the $1 left these in the temporary folder $TMPDIR:" >&2
        ls -lA "$TMPDIR" >&2
        exit 1
    fi
}

# Prints how long each stage took, so slow stages show in CI's log.
started=$(date +%s)
stage_done() {
    now=$(date +%s)
    echo "== $1: $((now - started)) s" >&2
    started=$now
}

scripts/build.sh build
scripts/check-naming.sh build
scripts/with-display.sh ctest --test-dir build --output-on-failure -j "$jobs"
expect_nothing_left "normal build's tests"
stage_done "normal build and tests"
scripts/with-display.sh scripts/test-farm.sh build
stage_done "render farm"

# intercept_tls_get_addr=0: gcc 12's runtime takes the 16 bytes before a
# dynamic TLS block at offset 16 of a page for an old glibc header, so the
# block is recorded with a garbage range ("DTLS 10 at 0x000000000b83-...") and
# the exit-time leak check dies reading it ("Tracer caught signal 11"). Where a
# block lands depends on the heap layout, so it struck some runs only. Leak
# checking still scans those blocks: it treats everything the loader allocated,
# dynamic TLS included, as reachable and reads it.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:halt_on_error=1:intercept_tls_get_addr=0
export LSAN_OPTIONS=suppressions=$(pwd)/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
scripts/build.sh build-asan -DQV_SANITIZE=ON -DQV_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
scripts/with-display.sh ctest --test-dir build-asan --output-on-failure -j "$jobs"
expect_nothing_left "sanitizer build's tests"
stage_done "sanitizer build and tests"
scripts/tsan.sh
expect_nothing_left "ThreadSanitizer tests"
stage_done "ThreadSanitizer"
scripts/fuzz.sh 10
stage_done "fuzzing"
scripts/test-windows.sh build
stage_done "Win64 under Wine"
echo "all tests passed (normal build, render farm, sanitizer build, ThreadSanitizer, short fuzzing, Win64 under Wine)"
