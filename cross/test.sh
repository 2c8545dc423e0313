#!/usr/bin/env bash
# cross/test.sh ARCH: cross-builds the whole tree with its tests for another
# Debian architecture, with Debian's cross g++ and GoogleTest built from
# Debian's sources by that compiler, then runs every test, the program tests
# included, under qemu-user. Needs g++-TRIPLET, qemu-user and googletest.
set -euo pipefail
cd "$(dirname "$0")/.."

arch=${1:?usage: cross/test.sh ARCH (aarch64, armhf or s390x)}
case $arch in
    aarch64 | arm64) triplet=aarch64-linux-gnu processor=aarch64 qemu=qemu-aarch64 ;;
    armhf) triplet=arm-linux-gnueabihf processor=arm qemu=qemu-arm ;;
    s390x) triplet=s390x-linux-gnu processor=s390x qemu=qemu-s390x ;;
    *) echo "cross/test.sh: unknown architecture $arch" >&2; exit 2 ;;
esac
jobs=${JOBS:-$(nproc)}
build=$PWD/build/cross-$arch
toolchain=(-DCMAKE_TOOLCHAIN_FILE="$PWD/cross/toolchain.cmake"
           -DCROSS_TRIPLET=$triplet -DCROSS_PROCESSOR=$processor -DCROSS_QEMU=$qemu)

cmake -S /usr/src/googletest -B "$build/googletest" "${toolchain[@]}" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF -DCMAKE_INSTALL_PREFIX="$build/gtest"
cmake --build "$build/googletest" -j "$jobs"
cmake --install "$build/googletest" >/dev/null

cmake -S . -B "$build/test" -G Ninja "${toolchain[@]}" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGTest_DIR="$build/gtest/lib/cmake/GTest"
cmake --build "$build/test" -j "$jobs"
ctest --test-dir "$build/test" --output-on-failure -j "$jobs"
