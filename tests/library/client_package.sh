#!/usr/bin/env bash
# Installs Crelmo from a build folder into a temporary prefix and builds the example client
# against it twice, as an outside program would: with find_package(Crelmo) and with pkg-config.
# Usage: client_package.sh BUILD_DIR EXAMPLES_DIR [CMAKE]
set -euo pipefail
build=$1
examples=$2
cmake=${3:-cmake}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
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
out=$(LD_LIBRARY_PATH="$libdir" "$work/cmake-build/crelmo-words" --version)
test "$out" = "Crelmo 0.99.20"

# 2. pkg-config.
export PKG_CONFIG_PATH="$libdir/pkgconfig"
test "$(pkg-config --modversion crelmo)" = "0.99.20"
# shellcheck disable=SC2046
c++ -std=c++17 -Wall -Wextra -Werror -o "$work/pc-words" "$examples/crelmo_words.cpp" \
    $(pkg-config --cflags --libs crelmo)
out=$(LD_LIBRARY_PATH="$libdir" "$work/pc-words" --version)
test "$out" = "Crelmo 0.99.20"

# The client opens a LAN link (loopback only) where no unit answers: the read fails cleanly.
ini=$work/Client.ini
port=$((30000 + $$ % 20000))
printf '[Communication]\r\nMode=1\r\nLAN_IPAddress=127.251.%d.*\r\nLAN_ReadTimeout=20\r\nRetryCount=1\r\nErrorSleepInterval=0\r\n' \
    $(($$ % 200)) >"$ini"
set +e
LD_LIBRARY_PATH="$libdir" CRELMO_LOG_DIR="$work/" "$work/pc-words" --port "$port" "$ini" 3 R000010 2 \
    >"$work/out.txt" 2>"$work/err.txt"
rc=$?
set -e
test "$rc" -eq 1
grep -q "read from unit 3 failed" "$work/err.txt"
grep -q "LAN_PortNumber=$port" "$ini"
echo "client package OK"
