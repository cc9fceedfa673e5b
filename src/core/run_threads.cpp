/*
 * Shares the usable processors evenly among the inputs run at once.
 */
#include "core/run_threads.h"

#include <algorithm>

#include "port/threads.h"

namespace varnex {

int DefaultThreads(std::size_t inputsAtOnce) {
  const auto cores = static_cast<std::size_t>(port::UsableCores());
  // With 8 cores, 3 inputs get 2 each; with 2 cores the division gives 0, which the clamp raises
  // to 1.
  const std::size_t each = cores / std::max<std::size_t>(inputsAtOnce, 1);
  return static_cast<int>(std::clamp<std::size_t>(each, 1, kDefaultMostThreads));
}

}  // namespace varnex
