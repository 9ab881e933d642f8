#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test:
#  1. the default build (build/, or $BUILD_DIR) with the program and its windows: the whole
#     suite, failing when the program or the window tests are missing from it, then the whole
#     suite once more under the comma-decimal locale de_DE.UTF-8;
#  2. a Release build (build-release/) and the whole suite once more;
#  3. the threading tests under ThreadSanitizer (scripts/tsan.sh);
#  4. the whole suite under AddressSanitizer and UndefinedBehaviorSanitizer (scripts/asan.sh);
#  5. every fuzz target for a short fixed time (scripts/fuzz.sh).
# scripts/test.sh --quick runs only the first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
quick=0
[ "${1:-}" = "--quick" ] && quick=1
"$root/scripts/install-deps.sh"
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

# Builds and runs the whole suite of one build folder; the program and its window tests must be
# part of it.
suite() {
    local build=$1 type=$2
    BUILD_DIR=$build BUILD_TYPE=$type "$root/scripts/build.sh" -DOSTELIN_GUI=ON
    local targets
    targets=$(cmake --build "$build" --target help)
    if ! grep -q '^Ostelin:' <<<"$targets"; then
        echo "test.sh: the build in $build has no target Ostelin (the program was left out)" >&2
        exit 1
    fi
    local windows
    windows=$(cd "$build" && ctest -N -L window | sed -n 's/^Total Tests: //p')
    if [ "${windows:-0}" -eq 0 ]; then
        echo "test.sh: the build in $build has no window tests" >&2
        exit 1
    fi
    (cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 300)
    echo "test.sh: $type suite passed in $build, $windows window tests among it"
}

suite "${BUILD_DIR:-$root/build}" "${BUILD_TYPE:-RelWithDebInfo}"
# Numbers typed and shown in windows must read the same in a comma-decimal locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    echo "test.sh: the locale de_DE.UTF-8 is missing (scripts/install-deps.sh generates it)" >&2
    exit 1
fi
(cd "${BUILD_DIR:-$root/build}" &&
    LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 ctest --output-on-failure -j "$jobs" --timeout 300)
echo "test.sh: default suite passed once more under de_DE.UTF-8"
[ $quick -eq 1 ] && exit 0
suite "$root/build-release" Release
"$root/scripts/tsan.sh"
if [ -x "$root/scripts/asan.sh" ]; then "$root/scripts/asan.sh"; fi
if [ -x "$root/scripts/fuzz.sh" ]; then "$root/scripts/fuzz.sh" smoke; fi
