#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program.
#   scripts/run.sh --demo      simulated units on loopback, a demo home folder
#   scripts/run.sh [ARGS]      the program with its own arguments (--home DIR, ...)
# Without a display the demo's main window is saved as a picture instead (scripts/screenshot.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
# The program needs its windows, whatever an earlier configure of the build folder chose.
"$root/scripts/build.sh" -DOSTELIN_GUI=ON
build=${BUILD_DIR:-$root/build}
program=$build/shell/app/Ostelin
if [ ! -x "$program" ]; then
    echo "run.sh: the program was not built: $program is missing (see the build output above" \
        "and $build/configure.log)" >&2
    exit 1
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    # No screen to show the window on: take a picture of the demo instead.
    echo "run.sh: no display; saving a screenshot of the demo with scripts/screenshot.sh" >&2
    exec "$root/scripts/screenshot.sh"
fi
exec "$program" "$@"
