#!/usr/bin/env bash
# Installs Crelmo from a build folder into a temporary prefix and builds the example client
# against it twice, as an outside program would: with find_package(Crelmo) and with pkg-config.
# Usage: client_package.sh BUILD_DIR EXAMPLES_DIR [CMAKE [UNITSIM]]
# With UNITSIM (the command-line unit simulator) the client also writes and reads words of a
# simulated unit on loopback. CLIENT_PRELOAD (a sanitizer runtime the library was linked with)
# is preloaded into the client programs, which are built without it.
set -euo pipefail
build=$1
examples=$2
cmake=${3:-cmake}
unitsim=${4:-}
work=$(mktemp -d)
simpid=
cleanup() {
    if [ -n "$simpid" ]; then kill "$simpid" 2>/dev/null || true; wait "$simpid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
prefix=$work/prefix

"$cmake" --install "$build" --component crelmo --prefix "$prefix" >/dev/null
test -f "$prefix/include/crelmo/Crelmo.h"
lib=$(find "$prefix" -name 'libcrelmo.so' | head -1)
test -n "$lib"
libdir=$(dirname "$lib")
# Only the class is exported.
if nm -D --defined-only "$lib" | c++filt | awk '{ $1 = ""; $2 = ""; print }' |
    grep -v -e '^ *Crelmo::' -e '^ *COMERR::' -e '^ *CRELMO_0$' | grep .; then
    echo "libcrelmo.so exports more than the Crelmo class" >&2
    exit 1
fi
# Nothing of the program: the library needs only the C and C++ runtimes.
if ldd "$lib" | grep -i -e Qt -e sqlite -e libz -e ostelin; then
    echo "libcrelmo.so links more than the runtime" >&2
    exit 1
fi

# 1. CMake package.
"$cmake" -S "$examples" -B "$work/cmake-build" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
"$cmake" --build "$work/cmake-build" >/dev/null
out=$(LD_PRELOAD="${CLIENT_PRELOAD:-}" LD_LIBRARY_PATH="$libdir" "$work/cmake-build/crelmo-words" --version)
test "$out" = "Crelmo 0.99.20"

# 2. pkg-config.
export PKG_CONFIG_PATH="$libdir/pkgconfig"
test "$(pkg-config --modversion crelmo)" = "0.99.20"
# shellcheck disable=SC2046
c++ -std=c++17 -Wall -Wextra -Werror -o "$work/pc-words" "$examples/crelmo_words.cpp" \
    $(pkg-config --cflags --libs crelmo)
out=$(LD_PRELOAD="${CLIENT_PRELOAD:-}" LD_LIBRARY_PATH="$libdir" "$work/pc-words" --version)
test "$out" = "Crelmo 0.99.20"

# The client opens a LAN link (loopback only) where no unit answers: the read fails cleanly.
ini=$work/Client.ini
# Ports below the kernel's ephemeral range (from 32768), where no client socket of another
# program can be holding them, and above the ports of the test programs (10000 to 29999).
port=$((30000 + ($$ % 340) * 8))
printf '[Communication]\r\nMode=1\r\nLAN_IPAddress=127.251.%d.*\r\nLAN_ReadTimeout=20\r\nRetryCount=1\r\nErrorSleepInterval=0\r\n' \
    $(($$ % 200)) >"$ini"
set +e
LD_PRELOAD="${CLIENT_PRELOAD:-}" LD_LIBRARY_PATH="$libdir" CRELMO_LOG_DIR="$work/" "$work/pc-words" --port "$port" "$ini" 3 R000010 2 \
    >"$work/out.txt" 2>"$work/err.txt"
rc=$?
set -e
test "$rc" -eq 1
grep -q "read from unit 3 failed" "$work/err.txt"
grep -q "LAN_PortNumber=$port" "$ini"
if [ -n "$unitsim" ] && [ -x "$unitsim" ]; then
    net=127.252.$(($$ % 200))
    sport=$((port + 4))
    "$unitsim" --base "$net" --units 3 --ports "$sport,$((sport + 1)),$((sport + 2)),$((sport + 3))" \
        --seconds 60 >"$work/sim.txt" 2>&1 &
    simpid=$!
    printf '[Communication]\r\nMode=1\r\nLAN_IPAddress=%s.*\r\nLAN_ReadTimeout=200\r\nRetryCount=2\r\nErrorSleepInterval=10\r\nPacketSleepInterval=0\r\n' \
        "$net" >"$work/Sim.ini"
    ok=0
    for _ in $(seq 1 50); do
        if LD_PRELOAD="${CLIENT_PRELOAD:-}" LD_LIBRARY_PATH="$libdir" CRELMO_LOG_DIR="$work/" "$work/cmake-build/crelmo-words" \
            --port "$sport" "$work/Sim.ini" 3 D000400 3 11 -22 33 >"$work/words.txt" 2>/dev/null; then
            ok=1
            break
        fi
        sleep 0.1
    done
    test "$ok" -eq 1
    printf 'D000400+0 11\nD000400+1 -22\nD000400+2 33\n' | diff - "$work/words.txt"
    # Read back alone by the other build of the client.
    LD_PRELOAD="${CLIENT_PRELOAD:-}" LD_LIBRARY_PATH="$libdir" CRELMO_LOG_DIR="$work/" "$work/pc-words" --port "$sport" \
        "$work/Sim.ini" 3 D000401 1 >"$work/one.txt"
    test "$(cat "$work/one.txt")" = "D000401+0 -22"
fi
echo "client package OK"
