#!/usr/bin/env bash
# Sorted-file merge: both programs merge the same two small files in a scratch
# directory; each run shows the console counts, then the merged file.
set -eu
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
printf '1 abricot\n2 cerise\n3 melon\n' > triFus.f1
printf '4 banane\n5 cerise\n6 kiwi\n7 prune\n8 raisin\n' > triFus.f2
for program in interclassement3 interclassement2; do
    echo "== $program"
    "$BIN/$program"
    echo "-- triFus.f3"
    cat triFus.f3
done
