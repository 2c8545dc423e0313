// Linked into every program of the WebAssembly build, and into no other: what
// a WASI host (the web page, or web/wasi-run.mjs under Node) does not give the
// programs by itself.

#include <wasi/api.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iterator>

#include "web/support/host_protocol.h"

// Standard output is flushed before every read request on standard input, as
// the C library of a Linux terminal session does for a line-buffered output:
// otherwise a series-2 prompt would stay in the buffer while the program
// waits for the answer, and the page would show it only at the end. The
// requests of the C library and of the series-1 input layer all go through
// __wasi_fd_read, which the link renames to this wrapper (--wrap).
extern "C" __wasi_errno_t __real___wasi_fd_read(__wasi_fd_t fd, const __wasi_iovec_t* iovs, std::size_t count,
                                                __wasi_size_t* read);

extern "C" __wasi_errno_t __wrap___wasi_fd_read(__wasi_fd_t fd, const __wasi_iovec_t* iovs, std::size_t count,
                                                __wasi_size_t* read) {
    if (fd == 0) std::fflush(stdout);
    return __real___wasi_fd_read(fd, iovs, count, read);
}

// Parts of no bytes are left out of a write request, and a request for no
// bytes at all is not passed on: a native program makes no empty write, and a
// reader that sees each write, on a packet socket, takes one for the end.
extern "C" __wasi_errno_t __real___wasi_fd_write(__wasi_fd_t fd, const __wasi_ciovec_t* iovs, std::size_t count,
                                                 __wasi_size_t* written);

extern "C" __wasi_errno_t __wrap___wasi_fd_write(__wasi_fd_t fd, const __wasi_ciovec_t* iovs, std::size_t count,
                                                 __wasi_size_t* written) {
    __wasi_ciovec_t parts[8];
    if (count > std::size(parts)) return __real___wasi_fd_write(fd, iovs, count, written);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i)
        if (iovs[i].buf_len > 0) parts[kept++] = iovs[i];
    if (kept == 0) {
        *written = 0;
        return __WASI_ERRNO_SUCCESS;
    }
    return __real___wasi_fd_write(fd, parts, kept, written);
}

// The offset of local time east of UTC, in seconds, at the given instant, as
// the host knows it: the browser's time zone on the page, TZ under Node. The
// C library of WASI knows no time zone and would give UTC.
extern "C" [[clang::import_module("exercices"), clang::import_name("utc_offset")]] std::int32_t
hostUtcOffset(std::int64_t seconds);

// Local time is UTC moved by the host's offset at that instant; the zone's
// name is not known here, and no program prints it.
extern "C" std::tm* localtime_r(const std::time_t* __restrict seconds, std::tm* __restrict local) {
    const std::int32_t offset = hostUtcOffset(*seconds);
    const std::time_t shifted = *seconds + offset;
    if (gmtime_r(&shifted, local) == nullptr) return nullptr;
    local->tm_gmtoff = offset;
    return local;
}

extern "C" std::tm* localtime(const std::time_t* seconds) {
    static std::tm local;
    return localtime_r(seconds, &local);
}

// libc++ and libc++abi report their fatal errors (a length_error under
// -fno-exceptions, a pure virtual call) through __libcpp_verbose_abort and
// __abort_message, which format the message with fprintf: that alone would
// bring the C library's formatted output into every program, about 9 KB once
// compressed. No exercise reaches them; these write the message with its
// format unexpanded, then end the program as abort does.
namespace {
[[noreturn]] void abortWith(const char* format) {
    std::fputs(format, stderr);
    std::fputc('\n', stderr);
    std::abort();
}
}  // namespace

extern "C" [[noreturn]] void __abort_message(const char* format, ...) { abortWith(format); }

_LIBCPP_BEGIN_NAMESPACE_STD
[[noreturn]] void __libcpp_verbose_abort(const char* format, ...) noexcept { abortWith(format); }
_LIBCPP_END_NAMESPACE_STD

// The page suspends a program that reads standard input until a line is
// typed, or pauses it in the step mode (binaryen's asyncify, applied to the
// build's output): the program's calls are saved here meanwhile. The host
// finds the buffer through the export of the same name, its address
// (web/host-protocol.mjs). It opens with where the saved data goes next and
// where the buffer ends, as asyncify reads them; a resumed program has taken
// back all it saved, so the first is at the start again at every suspension.
struct AsyncifyData {
    std::uint8_t* next;
    std::uint8_t* end;
    std::uint8_t saved[exercices_host::asyncifyDataSize - 2 * sizeof(std::uint8_t*)];
};

extern "C" {
alignas(16) AsyncifyData exercices_asyncify_data{exercices_asyncify_data.saved,
                                                 std::end(exercices_asyncify_data.saved), {}};
}
