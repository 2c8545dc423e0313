#!/usr/bin/env bash
# Installs a build into a temporary prefix, then under a staging directory as
# a packager does, and checks that exactly the programs of the build (its
# programs.txt) and their manual pages are installed, stripped, and that the
# installed programs run from another directory:
# install_test.sh BUILD_DIR [EMULATOR...]
# In a cross build the installed programs run under the emulator given after
# the build directory.
set -euo pipefail
build=$(cd "${1:?usage: install_test.sh BUILD_DIR [EMULATOR...]}" && pwd)
emulator=("${@:2}")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
unset DESTDIR

fail() { echo "install test: $*" >&2; exit 1; }

programs=$(cut -d' ' -f2 "$build/programs.txt")
expected=$(for p in $programs; do echo "bin/$p"; echo "share/man/man1/$p.1.gz"; done | sort)

# The installed files, relative to the prefix, as "path" lines.
listing() { (cd "$1" && find . ! -type d | sed 's|^\./||' | sort); }

cmake --install "$build" --prefix "$scratch/prefix" --strip >/dev/null
[ "$(listing "$scratch/prefix")" = "$expected" ] ||
    fail "files installed under --prefix differ:"$'\n'"$(diff <(echo "$expected") <(listing "$scratch/prefix"))"

DESTDIR="$scratch/stage" cmake --install "$build" --prefix /usr/local --strip >/dev/null
[ "$(listing "$scratch/stage/usr/local")" = "$expected" ] ||
    fail "files installed under DESTDIR differ"
[ "$(cd "$scratch/stage" && ls)" = usr ] || fail "DESTDIR install wrote outside DESTDIR/usr"

# Every page is readable under each program's name: the second program of an
# exercise finds its page through a link.
for p in $programs; do
    page="$scratch/prefix/share/man/man1/$p.1.gz"
    [ -x "$scratch/prefix/bin/$p" ] || fail "$p is not executable"
    [ -z "$(LC_ALL=C readelf -S "$scratch/prefix/bin/$p" | grep -F .symtab)" ] || fail "$p is not stripped"
    gzip -dc "$page" | grep -q "^\.SH NOM" || fail "no page for $p"
    gzip -dc "$page" | grep -A1 "^\.SH NOM" | grep -q "$p" || fail "the page for $p does not name it"
done

# The installed programs run from an unrelated directory, found on PATH; the
# merge programs read and write their files in the working directory.
mkdir "$scratch/elsewhere"
cd "$scratch/elsewhere"
export PATH="$scratch/prefix/bin:$PATH"
# Runs an installed program found on PATH, under the emulator if there is one.
run() { "${emulator[@]}" "$(command -v "$1")" "${@:2}"; }
[ "$(run monnaie1 100)" = " 1.000000000000000E+002 Francs font  1.524490172374104E+001 euros.
 et si on arrondit :   15 euros." ] || fail "monnaie1 100 printed something else"
for p in repartition1 repartition2 motif2 plusGrand1 plusGrand2 doublement1; do
    run "$p" </dev/null >out || fail "$p failed"
    [ -s out ] || fail "$p printed nothing"
done
for p in produits1 produits2 monnaie2 accueil2; do
    echo 7 | run "$p" >out || fail "$p failed"
    [ -s out ] || fail "$p printed nothing"
done
for p in interclassement3 interclassement2; do
    printf '1 abricot\n' >triFus.f1
    printf '2 banane\n' >triFus.f2
    rm -f triFus.f3
    run "$p" >out || fail "$p failed"
    [ "$(cat triFus.f3)" = " (fic1) 1 abricot
 (fic2) 2 banane" ] || fail "$p did not merge the files of the working directory"
done
echo "install test: $(echo $programs | wc -w) programs and their pages installed and run"
