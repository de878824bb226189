#!/bin/sh
# Installs the Debian packages that building, testing, benchmarking and the
# tools need. Quick when everything is present: apt runs only for what is missing.
# usage: scripts/install-deps.sh [farm]
#   farm: also a one-node Slurm cluster and OpenImageIO's tools (scripts/test-farm.sh)
set -eu

PACKAGES="
g++ clang clang-tidy cmake ninja-build pkg-config python3 python3-glad
liblua5.3-dev lua5.3 libglfw3-dev libcpp-httplib-dev libssl-dev glslang-dev
duktape-dev zlib1g-dev libpng-dev libopenexr-dev libopenimageio-dev nlohmann-json3-dev libcli11-dev
xvfb xauth libgl1-mesa-dri libgl-dev libx11-dev libegl-dev libegl-mesa0
libgtest-dev libgmock-dev libbenchmark-dev libclang-rt-14-dev valgrind binutils ccache
g++-mingw-w64-x86-64-posix mingw-w64-tools wine64 libstb-dev googletest dpkg-dev
"
FARM_PACKAGES="slurmctld slurmd slurm-client munge openimageio-tools"
for set in "$@"; do
    case $set in
        farm) PACKAGES="$PACKAGES $FARM_PACKAGES" ;;
        *) echo "install-deps: unknown package set '$set' (known: farm)" >&2; exit 2 ;;
    esac
done

missing_packages() {
    for p in $PACKAGES; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            printf ' %s' "$p"
        fi
    done
}

missing=$(missing_packages)
if [ -z "$missing" ]; then
    exit 0
fi

# Two test commands started at once on a new machine both find packages
# missing, and apt takes its lock without waiting: one installs, the other
# waits here and then looks again. Other apt users are waited for by apt.
# The lock is the machine's, like apt's: not in TMPDIR, which the test command
# sets to a folder of each run's own.
exec 9>/tmp/quorvel-install-deps.lock
flock 9
missing=$(missing_packages)
if [ -z "$missing" ]; then
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi

echo "install-deps: installing$missing"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get -o DPkg::Lock::Timeout=600 update -q
# shellcheck disable=SC2086
$SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends $missing
