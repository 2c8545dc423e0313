#!/usr/bin/env bash
# Maximum and occurrences: each program draws its fifteen elements from the
# clock's second, reports the greatest and its count, and lists the elements.
set -eu
for program in plusGrand1 plusGrand2; do
    echo "== $program"
    "$BIN/$program"
done
