#!/usr/bin/env bash
# Builds everything with clang, AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/, or
# $ASAN_BUILD_DIR) and runs the whole suite; any report fails the run. The same build holds the
# fuzz targets (scripts/fuzz.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ASAN_BUILD_DIR:-$root/build-asan}
mkdir -p "$build"
if ! CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DOSTELIN_ASAN=ON -DOSTELIN_GUI=ON -DOSTELIN_BENCH=OFF >"$build/configure.log" 2>&1; then
    grep -v '^-- ' "$build/configure.log" >&2 || true
    exit 1
fi
cmake --build "$build" -j "$(nproc)"
# The fuzz targets load the C++ library before the shared runtime (libFuzzer needs it): harmless,
# as the C++ library replaces none of the functions the runtime intercepts.
export ASAN_OPTIONS="halt_on_error=1 abort_on_error=0 detect_leaks=1 strict_string_checks=1 \
detect_stack_use_after_return=1 check_initialization_order=1 verify_asan_link_order=0 \
${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1 ${UBSAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$root/tests/sanitizer/lsan.supp ${LSAN_OPTIONS:-}"
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure -j "$(nproc)" --timeout 600
