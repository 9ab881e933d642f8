#!/usr/bin/env bash
# Runs the demo (simulated units on loopback) with the wave monitor open on unit 01, page
# "4 CH" (torque, angle, Exp1 and Exp2 over time), and saves a picture of the main window.
#   scripts/screenshot-wave.sh [FILE.png] [SECONDS]   default: build/ostelin-wave.png, 12 s
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
forms=$(mktemp "${TMPDIR:-/tmp}/ostelin-wave-forms.XXXXXX")
trap 'rm -f "$forms"' EXIT
cat > "$forms" <<'INI'
[StartDisplay]
Numerical=0
Wave=1
[Main]
FormLeft=0
FormTop=0
FormWidth=1280
FormHeight=900
[Wave_Monitor]
FormLeft=0
FormTop=0
FormWidth=1260
FormHeight=730
SpindleIndex=1
PageControlPageIndex=2
CH4_Gra=0
CH5_Gra=2
CH6_Gra=3
CH7_Gra=4
INI
OSTELIN_SHOT_FORMS=$forms "$root/scripts/screenshot.sh" "${1:-$build/ostelin-wave.png}" "${2:-12}"
