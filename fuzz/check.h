// What the harnesses share: a property that does not hold stops the fuzzer,
// which keeps the input that broke it.
#pragma once

#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void propertyFailed(const char* property, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: property does not hold: %s\n", file, line, property);
    std::abort();
}

#define CHECK(property) ((property) ? void() : propertyFailed(#property, __FILE__, __LINE__))
