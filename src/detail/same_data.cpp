#include "detail/same_data.h"

#include <array>
#include <cstdint>

#include "core/field_codecs.h"
#include "core/input_reader.h"
#include "detail/block_layout.h"
#include "detail/block_probe.h"

namespace Modmain {

std::string DataFingerprint(const varnex::RunState& state) {
  varnex::InputReader input;
  std::int64_t blocks = 0;
  if (!input.Open(state.inputPath).ok() || !ProbeBlockCount(state, blocks, input.size()).ok())
    return "";
  std::string fingerprint = varnex::DecimalText(input.size()) + ":";
  for (const std::int64_t block : {std::int64_t{0}, blocks - 1}) {
    std::array<std::uint8_t, varnex::kBlockSize> bytes{};
    const std::int64_t offset = BlockOffset(state.headerOffset, state.blockExtra, block);
    if (block >= 0 && !input.ReadScattered(offset + 1, bytes.data(), bytes.size()))
      return "";
    fingerprint.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  return fingerprint;
}

}  // namespace Modmain
