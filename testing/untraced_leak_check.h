// Leak checking stops a sanitized program's threads with ptrace, which a
// program that is already being traced cannot do: it would end with an error
// of its own. A tracer calls this in its child, between PTRACE_TRACEME and
// exec, so that the traced program skips that check.
#pragma once

#include <cstdlib>
#include <string>

inline void turnOffLeakCheck() {
    const char* options = std::getenv("ASAN_OPTIONS");
    const std::string more = std::string(options ? options : "") + (options ? ":" : "") + "detect_leaks=0";
    ::setenv("ASAN_OPTIONS", more.c_str(), 1);
}
