// The threads one input runs on: one, the walk of today on the thread of the run; or a writer
// and workers beside it (detail/ordered_walk.h). `varnex-cli --threads N` asks for N, the window
// takes the default.
#pragma once

#include <cstddef>

namespace varnex {

// The most threads --threads takes, and the most the default gives: more than a few workers
// only wait for the one writer.
inline constexpr int kMostThreads = 64;
inline constexpr int kDefaultMostThreads = 4;

// The default threads of each input when `inputsAtOnce` inputs run at once: up to
// kDefaultMostThreads, fewer where that many inputs would take more than the usable processors
// (port::UsableCores), at least 1.
int DefaultThreads(std::size_t inputsAtOnce);

}  // namespace varnex
