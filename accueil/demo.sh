#!/usr/bin/env bash
# Greeting with date and time: the name is typed in ISO 8859-1 (hélène), then
# a line without its line feed.
set -eu
echo "== accueil2, typing helene with its accents"
printf 'h\351l\350ne\n' | "$BIN/accueil2"
echo "== accueil2, typing jean and ending the input without a line feed"
printf 'jean' | "$BIN/accueil2"
