#!/usr/bin/env bash
# Sorted-file merge: both programs merge the example files of exemple/ in a
# scratch directory; each run shows the console counts, then the merged file.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$here/exemple/triFus.f1" "$here/exemple/triFus.f2" .
for program in interclassement3 interclassement2; do
    echo "== $program"
    "$BIN/$program"
    echo "-- triFus.f3"
    cat triFus.f3
done
