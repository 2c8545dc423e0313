# make demo:    build the programs (Release) and run each of them on sample input.
# make test:    build and run all tests, once against the programs built as
#               users get them, then once more with everything built under
#               AddressSanitizer and UndefinedBehaviorSanitizer.
# make install: build the programs and install them, stripped, with their
#               manual pages under PREFIX (default /usr/local), itself under
#               DESTDIR if given.
# make package: build the Debian package, build/release/*.deb.
# make cross ARCH=aarch64: cross-build for another Debian architecture and run
#               all tests under qemu-user (see cross/test.sh).
# make web:     build the programs to WebAssembly (build/wasm/bin), with
#               their step-mode builds, and the static site that runs them in
#               a browser (build/web, and build/web.zip to hand out). The
#               compiler and binaryen come from npm (web/package.json) and run
#               under Node (web/toolchain/build.mjs).
# make web-test: run the unit tests of the step mode's records, panel and
#               pictures, build the programs to WebAssembly and run the
#               program tests against them under Node (web/wasi-run.mjs), the
#               step modules against the plain ones, and the tests of the
#               toolchain and of the instrumenter.
# make web-browser-test: build the site and the native programs, and type
#               dialogues into the pages in headless Chromium and Firefox,
#               comparing what they show with the native programs, and check
#               the pages' keyboard use, accessibility and step mode
#               (web/browser-test.mjs).
# make web-benchmark: weigh the pages, time their first output and the
#               step mode, and what "Modifier" costs in Chromium and
#               Firefox (the compiler's weight and loading, a changed
#               program's compile).
# Each build is described once, in CMakePresets.json; these targets run its
# workflow (configure, build, then test or package).
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
export CMAKE_BUILD_PARALLEL_LEVEL := $(JOBS)
export CTEST_PARALLEL_LEVEL := $(JOBS)

.PHONY: demo release test install package cross web web-modules web-test web-browser-test web-benchmark clean

demo: release
	./demo.sh build/release/bin

release:
	cmake --workflow --preset release

test:
	cmake --workflow --preset test
	cmake --workflow --preset test-sanitized

install: release
	DESTDIR="$(DESTDIR)" cmake --install build/release --prefix "$(PREFIX)" --strip

package:
	cmake --workflow --preset package

ARCH ?= aarch64
cross:
	JOBS=$(JOBS) cross/test.sh $(ARCH)

web: web-modules
	node web/build-site.mjs

web-test: web-modules
	node --test web/test/records-test.mjs web/test/variables-test.mjs web/test/pictures-test.mjs \
	    web/test/diagnostics-test.mjs web/test/compiler-test.mjs web/test/cxx-lexer-test.mjs web/test/page-build-test.mjs web/test/ecrire-test.mjs \
	    web/test/compiler-part-test.mjs
	cmake --workflow --preset web-test

# The WebAssembly modules, with the npm packages that build them.
web-modules:
	web/check-tools.sh
	test -d web/node_modules || npm ci --prefix web
	cmake --workflow --preset web

web-browser-test: web release
	node web/browser-test.mjs

web-benchmark: web
	node web/benchmark.mjs
	node web/modifier-benchmark.mjs

clean:
	rm -rf build
