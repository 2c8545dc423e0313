#!/usr/bin/env bash
# Times the programs with hyperfine (Debian package "hyperfine"), which runs
# the commands of a comparison in turn, many times, and prints their means,
# spreads, user and system times, and how they compare:
#
#     benchmark/run.sh [BIN_DIR]
#
# Without BIN_DIR it builds the Release programs as 'make demo' does and takes
# build/release/bin. Two parts:
#   - start-up: the programs that need no input, and the merges on the
#     example files, against /bin/true;
#   - the merges on large inputs, against copying the same bytes (cat, the
#     floor) and the standard merge of files sorted by a key (sort -m -k2,2):
#     two files of 54 MB of short lines, one 1 MiB line against 20,000 short
#     lines, and one 200 MiB line against 1000 short lines.
# It measures and asserts nothing: the figures depend on the machine and its
# load. The inputs are made in a temporary directory.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
command -v hyperfine >/dev/null || { echo "$0: needs hyperfine: apt-get install hyperfine" >&2; exit 2; }

if [ $# -ge 1 ]; then
    bin=$(cd "$1" && pwd)
else
    (cd "$top" && cmake --workflow --preset release >/dev/null)
    bin=$top/build/release/bin
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C

echo "== start-up, against /bin/true"
mkdir "$work/example"
cd "$work/example"
cp "$top/interclassement/exemple/triFus.f1" "$top/interclassement/exemple/triFus.f2" .
hyperfine -N --warmup 20 --runs 300 --output=null /bin/true \
    "$bin/repartition1" "$bin/repartition2" "$bin/motif2" "$bin/doublement1" \
    "$bin/monnaie1 100" "$bin/monnaie2 100" "$bin/interclassement2" "$bin/interclassement3"

# short PARITY LINES: lines "N cleK fin" with the keys of one parity, sorted.
short() { awk -v p="$1" -v n="$2" 'BEGIN { for (i = 0; i < n; i++) printf "%d cle%08d fin\n", i, 2 * i + p }'; }
# long LENGTH: one line whose key sorts after every short line, LENGTH bytes of x after it.
long() { printf '1 zzzz '; head -c "$1" /dev/zero | tr '\0' x; printf '\n'; }

echo "making the large inputs in $work ..." >&2
mkdir "$work/short" "$work/1MiB-vs-20000" "$work/200MiB-vs-1000"
short 0 2350000 > "$work/short/triFus.f1"
short 1 2350000 > "$work/short/triFus.f2"
long $((1 << 20)) > "$work/1MiB-vs-20000/triFus.f1"
short 1 20000 > "$work/1MiB-vs-20000/triFus.f2"
long $((200 << 20)) > "$work/200MiB-vs-1000/triFus.f1"
short 1 1000 > "$work/200MiB-vs-1000/triFus.f2"

for case in short 1MiB-vs-20000 200MiB-vs-1000; do
    echo "== merges: $case"
    cd "$work/$case"
    hyperfine --warmup 1 --runs "${RUNS:-7}" \
        -n cat "cat triFus.f1 triFus.f2 > out" \
        -n sort "sort -m -k2,2 triFus.f1 triFus.f2 > out" \
        -n interclassement2 "$bin/interclassement2 > out" \
        -n interclassement3 "$bin/interclassement3 > out"
done
