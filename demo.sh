#!/usr/bin/env bash
# Runs every program on sample input: ./demo.sh BIN_DIR
# Each exercise directory holds a demo.sh that shows its programs; this script
# runs them in the order of the course, that of programs.txt, which the build
# writes beside BIN_DIR. The programs print ISO 8859-1; on a
# UTF-8 terminal the demo converts their output so that the accents read right.
set -euo pipefail
bin=$(cd "${1:?usage: demo.sh BIN_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
export BIN="$bin"

show() {
    case "${LC_ALL:-${LC_CTYPE:-${LANG:-}}}" in
        *UTF-8*|*utf8*) iconv -f ISO-8859-1 -t UTF-8 ;;
        *) cat ;;
    esac
}

for exercise in $(cut -d' ' -f1 "$bin/../programs.txt" | uniq); do
    "$here/$exercise/demo.sh" 2>&1 | show
done
