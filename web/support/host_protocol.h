// What the programs of the WebAssembly build and their host (the page, or
// web/wasi-run.mjs under Node) agree on besides WASI; the host's side is
// web/host-protocol.mjs, which says how the suspension works.
#pragma once

#include <cstddef>
#include <cstdint>

namespace exercices_host {

// The bits of the answer of the step mode's import exercices.step.
inline constexpr std::int32_t stepReport = 1;  // report the variables
inline constexpr std::int32_t stepPause = 2;   // then pause

// The size of the buffer, exported as exercices_asyncify_data, where the
// program's calls are saved while it is suspended.
inline constexpr std::size_t asyncifyDataSize = 65536;

}  // namespace exercices_host
