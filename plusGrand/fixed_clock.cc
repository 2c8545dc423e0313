// A stand-in for the C library's clock, preloaded into a program under test
// (LD_PRELOAD=libfixed_clock.so) so that the run sees the calendar time given
// in the environment variable FIXED_CLOCK, in whole seconds since 1970, and
// its random draws can be known in advance.

#include <cstdlib>
#include <ctime>

extern "C" std::time_t time(std::time_t* result) noexcept {
    const char* fixed = std::getenv("FIXED_CLOCK");
    const std::time_t now = fixed != nullptr ? std::strtoll(fixed, nullptr, 10) : 0;
    if (result != nullptr) *result = now;
    return now;
}
