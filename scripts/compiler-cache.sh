# Sourced by the build scripts from the checkout's root: sets $launcher to the
# CMake arguments that put ccache in front of the compilers, when it is
# installed. Paths are hashed relative to the checkout, so separate checkouts
# share the cache.
launcher=""
if command -v ccache >/dev/null 2>&1; then
    export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(pwd)}"
    launcher="-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
fi
