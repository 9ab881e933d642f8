#!/usr/bin/env bash
# Configures and builds into build/ (or $BUILD_DIR) with Ninja. Arguments go to the configure
# step (for example -DOSTELIN_GUI=OFF). Configure warnings and errors are shown, and the full
# configure output is kept in <build>/configure.log. JOBS sets the parallel compile jobs (default: all cores).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
mkdir -p "$build"
log=$build/configure.log
if ! cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} "$@" \
    >"$log" 2>&1; then
    grep -v '^-- ' "$log" >&2 || true
    echo "build.sh: configuring failed (full output: $log)" >&2
    exit 1
fi
warnings=$(grep -c '^CMake Warning' "$log" || true)
if [ "$warnings" -gt 0 ]; then
    # Each warning is the block from its "CMake Warning" line to the next line starting "--".
    awk '/^CMake Warning/ {w = 1} /^-- / {w = 0} w' "$log" >&2
fi
cmake --build "$build" -j "${JOBS:-$(nproc)}"
if [ "$warnings" -gt 0 ]; then
    echo "build.sh: configuring gave $warnings warning(s), shown before the build (full output: $log)" >&2
fi
