#!/usr/bin/env bash
# Runs the fuzz targets (tests/fuzz) of the sanitizer build (build-asan/, or $ASAN_BUILD_DIR;
# built with scripts/asan.sh when missing).
#   scripts/fuzz.sh smoke            every target for $FUZZ_SECONDS (20) seconds, CI's run
#   scripts/fuzz.sh long [SECONDS]   every target for SECONDS (default 600) seconds
#   scripts/fuzz.sh TARGET [SECONDS] one target (raw_result, frame, ...)
# At most $FUZZ_JOBS (8) targets run at once. New inputs go to build-asan/fuzz-work/<target>/;
# the seed corpus in tests/fuzz/corpus/ is only read. A finding (crash, sanitizer report, leak,
# time-out) fails the run and leaves its input as build-asan/fuzz-work/<target>/crash-*; add it
# to the target's corpus once mended. The executions and findings of each target are printed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ASAN_BUILD_DIR:-$root/build-asan}
what=${1:-smoke}
case $what in
    smoke) seconds=${FUZZ_SECONDS:-20} ;;
    long) seconds=${2:-600} ;;
    *) seconds=${2:-60} ;;
esac
jobs=${FUZZ_JOBS:-8}
if [ ! -d "$build/fuzz" ]; then
    ASAN_BUILD_DIR=$build "$root/scripts/asan.sh" >/dev/null
fi
cmake --build "$build" -j "$(nproc)" >/dev/null
targets=()
for exe in "$build"/fuzz/fuzz_*; do
    name=${exe##*/fuzz_}
    if [ "$what" = smoke ] || [ "$what" = long ] || [ "$what" = "$name" ]; then targets+=("$name"); fi
done
if [ ${#targets[@]} -eq 0 ]; then
    echo "fuzz.sh: no fuzz target '$what' in $build/fuzz (libFuzzer needs clang)" >&2
    exit 1
fi
# libFuzzer loads the C++ library before the shared runtime (see scripts/asan.sh).
export ASAN_OPTIONS="halt_on_error=1 detect_leaks=1 verify_asan_link_order=0 ${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1 ${UBSAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$root/tests/sanitizer/lsan.supp ${LSAN_OPTIONS:-}"
export QT_QPA_PLATFORM=offscreen
if ! "$build/fuzz/fuzz_${targets[0]}" -help=1 >/dev/null 2>&1; then
    echo "fuzz.sh: the targets in $build/fuzz are not libFuzzer programs" >&2
    exit 1
fi
work=$build/fuzz-work
mkdir -p "$work"
# The targets' temporary home folders on a memory file system when there is one: the settings
# and result files are flushed to disk on every write.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=$(mktemp -d /dev/shm/ostelin-fuzz.XXXXXX)
    trap 'rm -rf "$TMPDIR"' EXIT
fi

run() {
    local name=$1 dir=$work/$1
    mkdir -p "$dir/corpus"
    "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2560 \
        -print_final_stats=1 -artifact_prefix="$dir/" "$dir/corpus" \
        "$root/tests/fuzz/corpus/$name" >"$dir/log.txt" 2>&1
}

declare -A pids=()
failed=()
for name in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
    rm -f "$work/$name"/crash-* "$work/$name"/leak-* "$work/$name"/timeout-* "$work/$name"/oom-*
    run "$name" &
    pids[$name]=$!
done
printf '%-14s %12s %10s %8s  %s\n' target executions exec/s corpus findings
for name in "${targets[@]}"; do
    rc=0
    wait "${pids[$name]}" || rc=$?
    log=$work/$name/log.txt
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
    corpus=$(find "$work/$name/corpus" -type f | wc -l)
    findings=$(find "$work/$name" -maxdepth 1 -name 'crash-*' -o -maxdepth 1 -name 'leak-*' \
        -o -maxdepth 1 -name 'timeout-*' -o -maxdepth 1 -name 'oom-*' | wc -l)
    printf '%-14s %12s %10s %8s  %s\n' "$name" "${execs:-?}" "${rate:-?}" "$corpus" "$findings"
    if [ "$rc" -ne 0 ] || [ "$findings" -ne 0 ]; then failed+=("$name"); fi
done
if [ ${#failed[@]} -gt 0 ]; then
    for name in "${failed[@]}"; do
        echo "=== $name ($work/$name/log.txt)" >&2
        grep -E 'ERROR|SUMMARY|runtime error|#[0-9]+ 0x|Test unit written' "$work/$name/log.txt" |
            head -30 >&2
    done
    echo "fuzz.sh: findings in: ${failed[*]}" >&2
    exit 1
fi
