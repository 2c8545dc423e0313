#!/bin/sh
# Stops the web build at once, in one line, when a command it needs is
# missing, rather than deep in CMake or npm. The compiler and binaryen come
# from npm (web/package.json); Node runs them.
missing=
for command in node npm; do
    command -v "$command" >/dev/null 2>&1 || missing="$missing $command"
done
if [ -n "$missing" ]; then
    echo "make web: missing$missing; install them with the apt-get lines of the README's section \"In a browser\"" >&2
    exit 1
fi
