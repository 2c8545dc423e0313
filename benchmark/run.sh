#!/usr/bin/env bash
# Start-up benchmark of the thirteen programs:
#     benchmark/run.sh [BIN_DIR]
# Without BIN_DIR it builds the Release programs as 'make demo' does and takes
# build/release/bin. Each program runs on the sample input of its demo.sh. Its
# floor is a static C program that makes the same write(2) calls with the same
# bytes, captured with strace on one sample run: what is left above the floor
# is the cost of starting the program and of its work. Every round launches
# /bin/true, then each program and its floor, LAUNCHES times each, in an order
# that turns from round to round; the table gives, over ROUNDS rounds, the
# median ratio of the program's CPU time (user plus system) to its floor's and
# to /bin/true's, the spread of the first ratio (its interquartile range), and
# the page faults of one launch of the program and of its floor.
#     ROUNDS=15 LAUNCHES=200 benchmark/run.sh build/release/bin
# It measures and asserts nothing: the figures depend on the machine and its
# load. At the end it runs benchmark/merge.sh BIN_DIR, the large-input merge
# benchmark, when there is one.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
rounds=${ROUNDS:-15}
launches=${LAUNCHES:-200}
cc=${CC:-cc}

if [ $# -ge 1 ]; then
    bin=$(cd "$1" && pwd)
else
    (cd "$top" && cmake --workflow --preset release >/dev/null)
    bin=$top/build/release/bin
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$cc" -O2 -o "$work/timer" "$here/timer.c"

# The sample runs: program, standard input, arguments. The merge programs run
# in a directory that holds the demo's two files.
samples=(
    "repartition1||"
    "repartition2||"
    "interclassement3||"
    "interclassement2||"
    "motif2||"
    "produits1|abc\n7\n|"
    "produits2|abc\n7\n|"
    "plusGrand1||"
    "plusGrand2||"
    "monnaie1||100"
    "monnaie2||100"
    "doublement1||"
    "accueil2|h\351l\350ne\n|"
)
mkdir "$work/run"
printf '1 abricot\n2 cerise\n3 melon\n' > "$work/run/triFus.f1"
printf '4 banane\n5 cerise\n6 kiwi\n7 prune\n8 raisin\n' > "$work/run/triFus.f2"

# Turns an strace log taken with -xx into the C source of the floor: the
# files the program opened for writing are opened the same way, every write
# (or gathering write) goes to the same descriptor with the same bytes, and
# those files are closed again. The hexadecimal strings of strace -xx are
# valid C string literals.
floor_source() {
    awk '
        BEGIN { print "#include <fcntl.h>\n#include <unistd.h>\nstatic int fd[1024];\nint main(void) {" }
        /^openat\(AT_FDCWD, "/ && /O_WRONLY|O_RDWR/ {
            n = $NF
            if (n ~ /^[0-9]+$/) {
                sub(/^openat\(AT_FDCWD, /, ""); sub(/\)[ \t]*= [0-9]+$/, "")
                printf "    fd[%d] = open(%s);\n", n, $0
                opened[n] = 1
            }
        }
        /^write\([0-9]+, "/ {
            match($0, /^write\([0-9]+/); n = substr($0, 7, RLENGTH - 6)
            line = $0; sub(/^write\([0-9]+, /, "", line); sub(/\)[ \t]*= .*$/, "", line)
            printf "    write(%s, %s);\n", (n in opened) ? "fd[" n "]" : n, line
        }
        # A gathering write is one call with the bytes of all its pieces.
        /^writev\([0-9]+, \[/ {
            match($0, /^writev\([0-9]+/); n = substr($0, 8, RLENGTH - 7)
            line = $0; bytes = ""
            while (match(line, /iov_base="[^"]*"/)) {
                bytes = bytes " " substr(line, RSTART + 9, RLENGTH - 9)
                line = substr(line, RSTART + RLENGTH)
            }
            match($0, /= [0-9]+[ \t]*$/); total = substr($0, RSTART + 2) + 0
            if (bytes != "") printf "    write(%s,%s, %d);\n", (n in opened) ? "fd[" n "]" : n, bytes, total
        }
        /^close\([0-9]+\)/ {
            match($0, /^close\([0-9]+/); n = substr($0, 7, RLENGTH - 6)
            if (n in opened) { printf "    close(fd[%d]);\n", n; delete opened[n] }
        }
        END { print "    return 0;\n}" }
    ' "$1"
}

programs=()
for sample in "${samples[@]}"; do
    IFS='|' read -r program input arguments <<<"$sample"
    printf "$input" > "$work/$program.in"
    args=()
    [ -n "$arguments" ] && args=("$arguments")
    # The traced run is the program's second: like every timed launch but the
    # first, it finds the files an earlier run has left (the merges' output).
    (cd "$work/run" && "$bin/$program" "${args[@]}" <"$work/$program.in" >/dev/null 2>&1
        strace -o "$work/$program.trace" -xx -s 1048576 \
        "$bin/$program" "${args[@]}" <"$work/$program.in" >/dev/null 2>&1)
    floor_source "$work/$program.trace" > "$work/$program-floor.c"
    "$cc" -O2 -static -w -o "$work/$program-floor" "$work/$program-floor.c"
    printf '%s\n' "${args[@]}" > "$work/$program.args"
    programs+=("$program")
done

# One measurement: appends "name cpu faults" to the results.
measure() {
    local name=$1 input=$2
    shift 2
    echo "$name $("$work/timer" "$launches" "$input" "$work/run" "$@")" >> "$work/results"
}

echo "$rounds rounds of $launches launches of each program, its floor and /bin/true" >&2
count=${#programs[@]}
for ((round = 0; round < rounds; round++)); do
    echo "round $((round + 1))" >> "$work/results"
    measure true /dev/null /bin/true
    for ((i = 0; i < count; i++)); do
        program=${programs[(i + round) % count]}
        mapfile -t args < "$work/$program.args"
        measure "$program" "$work/$program.in" "$bin/$program" "${args[@]}"
        measure "$program-floor" "$work/$program.in" "$work/$program-floor"
    done
done

awk -v launches="$launches" -v order="${programs[*]}" '
    function median(list, n,    sorted, i, j, t) {
        for (i = 1; i <= n; i++) sorted[i] = list[i]
        for (i = 2; i <= n; i++)
            for (j = i; j > 1 && sorted[j - 1] > sorted[j]; j--) { t = sorted[j]; sorted[j] = sorted[j - 1]; sorted[j - 1] = t }
        return quantile(sorted, n, 0.5)
    }
    function quantile(sorted, n, q,    at, low) {
        at = 1 + (n - 1) * q; low = int(at)
        return low == n ? sorted[n] : sorted[low] + (at - low) * (sorted[low + 1] - sorted[low])
    }
    function spread(list, n,    sorted, i, j, t) {
        for (i = 1; i <= n; i++) sorted[i] = list[i]
        for (i = 2; i <= n; i++)
            for (j = i; j > 1 && sorted[j - 1] > sorted[j]; j--) { t = sorted[j]; sorted[j] = sorted[j - 1]; sorted[j - 1] = t }
        return quantile(sorted, n, 0.75) - quantile(sorted, n, 0.25)
    }
    $1 == "round" { round = $2; next }
    { cpu[$1, round] = $2; faults[$1] += $3; runs[$1] += launches; rounds = round }
    END {
        printf "%-18s %8s %8s %10s %8s %8s %8s\n", "program", "/floor", "spread", "/bin/true", "us/run", "faults", "floor"
        n = split(order, names, " ")
        for (k = 1; k <= n; k++) {
            p = names[k]
            for (r = 1; r <= rounds; r++) {
                toFloor[r] = cpu[p, r] / cpu[p "-floor", r]
                toTrue[r] = cpu[p, r] / cpu["true", r]
                own[r] = cpu[p, r] / launches
            }
            printf "%-18s %8.2f %8.2f %10.2f %8.0f %8.0f %8.0f\n", p, median(toFloor, rounds), spread(toFloor, rounds),
                median(toTrue, rounds), median(own, rounds), faults[p] / runs[p], faults[p "-floor"] / runs[p "-floor"]
        }
        for (r = 1; r <= rounds; r++) own[r] = cpu["true", r] / launches
        printf "%-18s %8s %8s %10s %8.0f %8.0f\n", "/bin/true", "", "", "", median(own, rounds), faults["true"] / runs["true"]
    }
' "$work/results"

if [ -f "$here/merge.sh" ]; then
    bash "$here/merge.sh" "$bin"
fi
