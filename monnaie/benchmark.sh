#!/usr/bin/env bash
# Times many runs of 'monnaie1 100' and 'monnaie2 100' against as many of
# /bin/true, which costs only the start and end of a process, and prints each
# program's time per run and its ratio to /bin/true:
#     monnaie/benchmark.sh BIN_DIR [RUNS]
# A ratio close to 1 means a run costs little more than starting a process.
set -eu
bin=$(cd "${1:?usage: benchmark.sh BIN_DIR [RUNS]}" && pwd)
runs=${2:-2000}

# Nanoseconds taken by $runs runs of the command, its output discarded.
elapsed() {
    local start end i
    "$@" >/dev/null
    start=$(date +%s%N)
    for ((i = 0; i < runs; i++)); do "$@" >/dev/null; done
    end=$(date +%s%N)
    echo $((end - start))
}

base=$(elapsed /bin/true)
printf '%-14s %8.1f us/run\n' /bin/true "$(awk -v t="$base" -v n="$runs" 'BEGIN { print t / n / 1000 }')"
for program in monnaie1 monnaie2; do
    took=$(elapsed "$bin/$program" 100)
    awk -v name="$program 100" -v t="$took" -v b="$base" -v n="$runs" \
        'BEGIN { printf "%-14s %8.1f us/run  ratio %.2f\n", name, t / n / 1000, t / b }'
done
