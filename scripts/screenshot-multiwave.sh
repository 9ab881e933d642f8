#!/usr/bin/env bash
# Runs the demo (simulated units on loopback) with the multi-spindle wave monitor open and saves
# a picture of each page: "4 spindles" and "8 spindles" (slot k shows demo unit k + 1).
#   scripts/screenshot-multiwave.sh [PREFIX] [SECONDS]
#   default: build/ostelin-multiwave-page0.png and -page1.png, 12 s each
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
prefix=${1:-$build/ostelin-multiwave}
forms=$(mktemp "${TMPDIR:-/tmp}/ostelin-multiwave-forms.XXXXXX")
trap 'rm -f "$forms"' EXIT
for page in 0 1; do
    cat > "$forms" <<INI
[StartDisplay]
Numerical=0
MultiWave=1
[Main]
FormLeft=0
FormTop=0
FormWidth=1280
FormHeight=900
[CWaveO]
FormLeft=0
FormTop=0
FormWidth=1260
FormHeight=760
PageControlIndex=$page
INI
    OSTELIN_SHOT_FORMS=$forms "$root/scripts/screenshot.sh" "$prefix-page$page.png" "${2:-12}"
done
