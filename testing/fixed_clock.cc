// A stand-in for the C library's clock, preloaded into a program under test
// (see fixedClock in driver.h). FIXED_CLOCK holds seconds since 1970 separated
// by commas: the program's first call of time() sees the first, the next call
// the next, and the last one from then on. A run's clock-dependent output can
// then be known in advance, a day's end crossed between two readings included.

#include <cstdlib>
#include <ctime>

extern "C" std::time_t time(std::time_t* result) noexcept {
    static const char* next = std::getenv("FIXED_CLOCK");
    static std::time_t now = 0;
    if (next != nullptr && *next != '\0') {
        char* end = nullptr;
        now = std::strtoll(next, &end, 10);
        next = *end == ',' ? end + 1 : end;
    }
    if (result != nullptr) *result = now;
    return now;
}
