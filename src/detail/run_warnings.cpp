#include "detail/run_warnings.h"

#include "core/field_codecs.h"

namespace Modmain {

std::string NoEndOfDataWarning(const std::string& input) {
  return input + " has no end-of-data record: the file may be incomplete";
}

std::string DamageWarning(const std::string& input, const varnex::DamageAccount& damage) {
  const varnex::DamagedStretch& first = damage.stretches().front();
  const auto text = [](std::int64_t value) { return varnex::DecimalText(value); };
  return input + ": " + text(static_cast<std::int64_t>(damage.stretches().size())) +
         " damaged stretches, " + text(damage.Blocks()) + " blocks, up to " + text(damage.Calls()) +
         " calls missing; the first at blocks " + text(first.firstBlock) + "-" +
         text(first.lastBlock) + ", offset " + text(first.offset);
}

std::vector<std::string> RunWarnings(const varnex::RunState& state) {
  std::vector<std::string> warnings;
  if (!state.counts.damage.empty())
    warnings.push_back(DamageWarning(state.inputPath, state.counts.damage));
  if (!state.endOfData)
    warnings.push_back(NoEndOfDataWarning(state.inputPath));
  return warnings;
}

}  // namespace Modmain
