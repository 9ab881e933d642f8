#!/usr/bin/env bash
# Runs the demo (simulated units on loopback) under a virtual X server, or offscreen when
# xvfb-run is missing, and saves a picture of the main window with the numerical monitor.
#   scripts/screenshot.sh [FILE.png] [SECONDS]     default: build/ostelin-screenshot.png, 8 s
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
out=${1:-$build/ostelin-screenshot.png}
after=${2:-8}
if [ ! -x "$build/shell/app/Ostelin" ]; then
    "$root/scripts/build.sh"
fi
demo_home=$(mktemp -d "${TMPDIR:-/tmp}/ostelin-shot.XXXXXX")
trap 'rm -rf "$demo_home"' EXIT
# OSTELIN_SHOT_FORMS: window settings (a Forms.zin) the demo starts with.
if [ -n "${OSTELIN_SHOT_FORMS:-}" ]; then
    cp "$OSTELIN_SHOT_FORMS" "$demo_home/Forms.zin"
fi
args=(--demo --home "$demo_home" --screenshot "$out" --after "$after")
if command -v xvfb-run >/dev/null 2>&1; then
    xvfb-run -a -s "-screen 0 1280x900x24" "$build/shell/app/Ostelin" "${args[@]}"
else
    QT_QPA_PLATFORM=offscreen "$build/shell/app/Ostelin" "${args[@]}"
fi
echo "screenshot: $out"
