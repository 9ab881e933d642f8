#!/usr/bin/env bash
# Builds the threading tests once more with ThreadSanitizer (build-tsan/, or $TSAN_BUILD_DIR)
# and runs them: the result queue, the receive threads, collection end to end, the result
# journal's writer with the result store and the operation history's writer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TSAN_BUILD_DIR:-$root/build-tsan}
targets=(link_Collect_test link_CollectE2E_test link_DataManager_test link_ReceiveThread_test
    results_ResultStore_test shell_TDBaseHistory_test)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTELIN_TSAN=ON \
    -DOSTELIN_GUI=OFF -DOSTELIN_BENCH=OFF >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target "${targets[@]}"
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
# Some kernels map memory where ThreadSanitizer cannot work with address randomisation on.
runner=()
if command -v setarch >/dev/null && ! "$build/tests/link_DataManager_test" --gtest_list_tests >/dev/null 2>&1; then
    runner=(setarch "$(uname -m)" -R)
fi
cd "$build"
"${runner[@]}" ctest --output-on-failure -j "$(nproc)" --timeout 600 \
    -R '^(Collect|CollectE2E|DataManager|ReceiveThread|ResultStore|TDBaseHistory)\.'
