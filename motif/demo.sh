#!/usr/bin/env bash
# Brute-force search: motif2 looks for STING in its fixed text and prints the
# character table.
set -eu
echo "== motif2"
"$BIN/motif2"
