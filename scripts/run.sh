#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program.
#   scripts/run.sh --demo      simulated units on loopback, a demo home folder
#   scripts/run.sh [ARGS]      the program with its own arguments (--home DIR, ...)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
build=${BUILD_DIR:-$root/build}
if [ -x "$build/shell/app/Ostelin" ]; then
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
        # No screen to show the window on: take a picture of the demo instead.
        echo "run.sh: no display; saving a screenshot of the demo with scripts/screenshot.sh" >&2
        exec "$root/scripts/screenshot.sh"
    fi
    exec "$build/shell/app/Ostelin" "$@"
fi
# Until the main window lands: the unit simulator and a link check against it.
exec "$build/link/app/ostelin-linkcheck" "$@"
