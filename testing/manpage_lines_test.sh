#!/bin/sh
# Renders every manual page of the source tree at 60, 80 and 100 columns and
# fails on a line that starts with ";", ":", "!", "?" or "»", or ends with "«":
# French puts a space before those marks and inside the quotes, and a page
# must tie it to its word with a non-breaking space (\ ) so that no width
# breaks the line there.
#
#     testing/manpage_lines_test.sh SOURCE_DIR
#
# Exits with 77, which CTest counts as skipped, when mandoc is not installed
# (Debian package mandoc).
set -u
source_dir=${1:?usage: manpage_lines_test.sh SOURCE_DIR}

if ! command -v mandoc >/dev/null; then
    echo "mandoc is not installed (Debian package mandoc): the pages' line breaks are not checked"
    exit 77
fi

status=0
pages=0
for page in "$source_dir"/*/*.1; do
    pages=$((pages + 1))
    for width in 60 80 100; do
        # mandoc writes a bold or underlined character as another character,
        # a backspace and that character: the first two go.
        bad=$(mandoc -T utf8 -O width="$width" "$page" | LC_ALL=C.UTF-8 sed 's/.\x08//g' |
              LC_ALL=C.UTF-8 grep -nE '^ *([;:!?]|»)|«[[:space:]]*$')
        if [ -n "$bad" ]; then
            echo "${page#"$source_dir"/} at $width columns:"
            echo "$bad"
            status=1
        fi
    done
done
if [ "$pages" -eq 0 ]; then
    echo "no manual page found under $source_dir"
    status=1
fi
exit $status
