#!/usr/bin/env bash
# Task distribution: both programs print the schedule of six tasks on three machines.
set -eu
for program in repartition1 repartition2; do
    echo "== $program"
    "$BIN/$program"
done
