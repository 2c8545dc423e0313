#!/usr/bin/env bash
# Currency conversion: both programs convert an amount given as argument, then
# one typed at the prompt.
set -eu
for program in monnaie1 monnaie2; do
    echo "== $program 100"
    "$BIN/$program" 100
    echo "== $program, typing 42"
    echo 42 | "$BIN/$program"
done
