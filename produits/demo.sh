#!/usr/bin/env bash
# Multiplication table: each program is given a line it rejects, then 7.
set -eu
for program in produits1 produits2; do
    echo "== $program, typing abc, then 7"
    printf 'abc\n7\n' | "$BIN/$program"
done
