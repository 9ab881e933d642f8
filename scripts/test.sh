#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
build=${BUILD_DIR:-$root/build}
export QT_QPA_PLATFORM=offscreen
(cd "$build" && ctest --output-on-failure -j "$(nproc)" --timeout 300)
# The threading tests once more under ThreadSanitizer.
if [ -x "$root/scripts/tsan.sh" ]; then
    "$root/scripts/tsan.sh"
fi
