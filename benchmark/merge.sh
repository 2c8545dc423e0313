#!/usr/bin/env bash
# Throughput of the two merge programs on large inputs, side by side with
# copying the same bytes (cat triFus.f1 triFus.f2 > out: the floor) and with
# the standard merge of files sorted by a key field (sort -m -k2,2: the peer).
#
#   benchmark/merge.sh BIN_DIR [ROUNDS]
#
# BIN_DIR holds the built programs (build/release/bin after make demo). The
# inputs are made in a temporary directory: two files of 54 MB of short lines,
# two files of 1 MB lines, one 1 MiB line whose key sorts last against 20,000
# short lines, one 200 MiB line against 1000 short lines. Each command runs
# ROUNDS times (7 by default), the commands taking turns, with the page cache
# warm. The table gives the median wall and CPU (user + system) times, the
# throughput against the floor (floor time / time: 1 is the speed of the copy)
# and against the peer (peer time / time: above 1 is faster than the peer),
# and the peak memory of the process. It measures; it asserts nothing.
# Needs GNU time (/usr/bin/time, Debian package "time").
set -euo pipefail

if [ $# -lt 1 ] || [ ! -x "$1/interclassement2" ] || [ ! -x "$1/interclassement3" ]; then
    echo "usage: $0 BIN_DIR [ROUNDS]  (BIN_DIR holding interclassement2 and interclassement3)" >&2
    exit 2
fi
[ -x /usr/bin/time ] || { echo "$0: needs GNU time: apt-get install time" >&2; exit 2; }
bin=$(cd "$1" && pwd)
rounds=${2:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C

# filler N: N bytes of 'x', no line end.
filler() { head -c "$1" /dev/zero | tr '\0' x; }

# short PARITY LINES: lines "N cleK fin" with the keys of one parity, sorted.
short() { awk -v p="$1" -v n="$2" 'BEGIN { for (i = 0; i < n; i++) printf "%d cle%08d fin\n", i, 2 * i + p }'; }

echo "making the inputs in $work ..." >&2
mkdir "$work/short" "$work/long" "$work/1MiB-vs-20000" "$work/200MiB-vs-1000"
short 0 2350000 > "$work/short/triFus.f1"
short 1 2350000 > "$work/short/triFus.f2"
line=$(filler 1000000)
for parity in 0 1; do
    for i in $(seq 0 53); do printf '%d cle%04d %s\n' "$i" $((2 * i + parity)) "$line"; done \
        > "$work/long/triFus.f$((parity + 1))"
done
{ printf '1 zzzz '; filler $((1 << 20)); printf '\n'; } > "$work/1MiB-vs-20000/triFus.f1"
short 1 20000 > "$work/1MiB-vs-20000/triFus.f2"
{ printf '1 zzzz '; filler $((200 << 20)); printf '\n'; } > "$work/200MiB-vs-1000/triFus.f1"
short 1 1000 > "$work/200MiB-vs-1000/triFus.f2"

commands=(
    "floor|cat triFus.f1 triFus.f2 > out"
    "peer|sort -m -k2,2 triFus.f1 triFus.f2 > out"
    "interclassement2|$bin/interclassement2 > out"
    "interclassement3|$bin/interclassement3 > out"
)
cases=(short long 1MiB-vs-20000 200MiB-vs-1000)

for case in "${cases[@]}"; do
    cd "$work/$case"
    cat triFus.f1 triFus.f2 > /dev/null
    echo "timing $case ..." >&2
    for round in $(seq "$rounds"); do
        for entry in "${commands[@]}"; do
            name=${entry%%|*}
            rm -f out triFus.f3
            /usr/bin/time -a -o "$work/$case.$name" -f "%e %U %S %M" sh -c "exec ${entry#*|}"
        done
    done
    rm -f out triFus.f3
done

# median FILE COLUMN-EXPRESSION: the median of an awk expression over the runs.
median() { awk "{ print $2 }" "$1" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

printf '%-15s %-17s %9s %9s %9s %9s %10s\n' case command "wall s" "cpu s" "x floor" "x peer" "peak MiB"
for case in "${cases[@]}"; do
    floor=$(median "$work/$case.floor" '$1')
    peer=$(median "$work/$case.peer" '$1')
    for entry in "${commands[@]}"; do
        name=${entry%%|*}
        file="$work/$case.$name"
        wall=$(median "$file" '$1')
        cpu=$(median "$file" '$2 + $3')
        peak=$(median "$file" '$4 / 1024')
        awk -v c="$case" -v n="$name" -v w="$wall" -v u="$cpu" -v f="$floor" -v p="$peer" -v m="$peak" 'BEGIN {
            printf "%-15s %-17s %9.3f %9.3f %9.2f %9.2f %10.1f\n", c, n, w, u, (w > 0 ? f / w : 0), (w > 0 ? p / w : 0), m }'
    done
done
