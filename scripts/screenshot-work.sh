#!/usr/bin/env bash
# Runs the demo (simulated units on loopback) with the work monitor open on the demo's sample
# layout and saves a picture: each unit's marker coloured by its newest result.
#   scripts/screenshot-work.sh [FILE.png] [SECONDS]    default: build/ostelin-work.png, 10 s
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
out=${1:-$build/ostelin-work.png}
forms=$(mktemp "${TMPDIR:-/tmp}/ostelin-work-forms.XXXXXX")
trap 'rm -f "$forms"' EXIT
cat > "$forms" <<INI
[StartDisplay]
Numerical=0
WorkMonitor=1
[Main]
FormLeft=0
FormTop=0
FormWidth=1000
FormHeight=640
[CWork]
FormLeft=0
FormTop=0
INI
OSTELIN_SHOT_FORMS=$forms "$root/scripts/screenshot.sh" "$out" "${2:-10}"
