#include "detail/block_probe.h"

namespace Modmain {

std::optional<double> BlockSequenceNumber(varnex::InputReader&, int, int, std::int64_t) {
  return std::nullopt;  // TODO
}

varnex::Status ProbeBlockCount(const varnex::RunState&, std::int64_t& blockCount) {
  blockCount = 0;  // TODO
  return varnex::Status::Ok();
}

}  // namespace Modmain
