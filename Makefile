# make demo: build the programs (Release) and run each of them on sample input.
# make test: build and run all tests, once normally and once under
#            AddressSanitizer and UndefinedBehaviorSanitizer.
# make cross ARCH=aarch64: cross-build for another Debian architecture and run
#            all tests under qemu-user (see cross/test.sh).
JOBS ?= $(shell nproc)

.PHONY: demo test test-plain test-sanitized cross clean

demo:
	cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DEXERCICES_TESTS=OFF
	cmake --build build/release -j $(JOBS)
	./demo.sh build/release/bin

test: test-plain test-sanitized

test-plain:
	cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build/test -j $(JOBS)
	ctest --test-dir build/test --output-on-failure -j $(JOBS)

test-sanitized:
	cmake -S . -B build/sanitized -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON
	cmake --build build/sanitized -j $(JOBS)
	ctest --test-dir build/sanitized --output-on-failure -j $(JOBS)

ARCH ?= aarch64
cross:
	JOBS=$(JOBS) cross/test.sh $(ARCH)

clean:
	rm -rf build
