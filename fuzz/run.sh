#!/usr/bin/env bash
# Builds the fuzzing harnesses with clang in build/fuzz and runs each of them
# for a bounded time, as many at once as there are processors:
#
#     fuzz/run.sh [SECONDS_PER_HARNESS]      (default 60)
#
# Each harness starts from its seeds in fuzz/corpus/<name>/ and keeps what it
# finds in build/fuzz/corpus/<name>/. A crash, a hang (10 s on one input) or a
# sanitizer report stops the run with a status other than 0; the input that
# caused it is saved under build/fuzz/artifacts/. Needs clang++ and
# libclang-rt-14-dev.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
build=build/fuzz

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DEXERCICES_FUZZ=ON -DEXERCICES_TESTS=OFF >/dev/null
cmake --build "$build" --target fuzzers -j "$(nproc)"

mkdir -p "$build/artifacts" "$build/logs"
# As many harnesses at once as there are processors; each one's output is
# shown when it ends.
jobs=$(nproc)
failed=0
pids=()
names=()
finish() {
    local pid=${pids[0]} name=${names[0]}
    pids=("${pids[@]:1}")
    names=("${names[@]:1}")
    if wait "$pid"; then
        cat "$build/logs/$name.log"
    else
        cat "$build/logs/$name.log"
        echo "fuzz/run.sh: ${name}_fuzzer failed" >&2
        failed=1
    fi
}
for source in fuzz/*_fuzzer.cc; do
    name=$(basename "$source" _fuzzer.cc)
    mkdir -p "$build/corpus/$name"
    echo "fuzz/run.sh: ${name}_fuzzer for $seconds s"
    "$build/bin/${name}_fuzzer" "$build/corpus/$name" "fuzz/corpus/$name" \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$build/artifacts/$name-" -print_final_stats=1 \
        >"$build/logs/$name.log" 2>&1 &
    pids+=("$!")
    names+=("$name")
    if [ ${#pids[@]} -ge "$jobs" ]; then finish; fi
done
while [ ${#pids[@]} -gt 0 ]; do finish; done
exit "$failed"
