#!/usr/bin/env bash
# Powers of two: 2^1 to 2^10, each beside its exponent.
set -eu
echo "== doublement1"
"$BIN/doublement1"
