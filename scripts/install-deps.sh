#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing. Recommended
# packages are not installed, so every package that configuring, building and the tests read is
# named here.
set -euo pipefail
pkgs=(
    # tools: compilers, build, the sanitizer and fuzzer runtimes and the symbolizer (clang on
    # Debian 12 only recommends them)
    build-essential cmake ninja-build pkg-config git
    clang libclang-rt-14-dev llvm
    # tests
    libgtest-dev libgmock-dev
    # Qt 6 windows: Widgets and PrintSupport, Charts (whose CMake package needs Qt OpenGL),
    # Multimedia (the alarm sound of the test execution window)
    qt6-base-dev qt6-charts-dev libqt6opengl6-dev libgl-dev qt6-multimedia-dev
    # storage, compression, network security, the benchmarks' comparison library
    libsqlite3-dev sqlite3 zlib1g-dev libssl-dev libmodbus-dev
    # the demo, screenshots and the tests' tools: host routes, virtual display, PDF text
    iproute2 xvfb xauth poppler-utils
    # the comma-decimal locale of the tool file tests
    locales
)
missing=()
for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO=sudo
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The whole default suite also runs under a comma-decimal locale: generate de_DE.UTF-8 once.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO=sudo
    if [ -f /etc/locale.gen ] && ! grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen; then
        echo 'de_DE.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
    fi
    $SUDO locale-gen >/dev/null
fi
