#include "detail/call_record.h"

#include <algorithm>

#include "core/digits.h"

namespace Modmain {
namespace {

using varnex::CallFieldRule;

// Whether the record's hex digits from the first digit of the bytes at `offset` on are exactly
// `filter`, compared character by character. A filter that runs past the record's 84 digits does
// not match.
bool DigitsMatch(const std::uint8_t* record, int offset, std::string_view filter) {
  const std::size_t first = 2 * static_cast<std::size_t>(offset);
  if (first + filter.size() > 2 * static_cast<std::size_t>(kRecordSize))
    return false;
  for (std::size_t i = 0; i < filter.size(); ++i) {
    const std::size_t digit = first + i;
    const std::uint8_t byte = record[digit / 2];
    if (varnex::kHexDigits[digit % 2 == 0 ? byte >> 4 : byte & 15] != filter[i])
      return false;
  }
  return true;
}

}  // namespace

bool PassesFilters(const WalkContext& context, const std::uint8_t* record) {
  // Both filters on the raw digits, before the filler rule and whatever the function type swaps.
  const std::string_view calling = context.callingFilter;
  const std::string_view called = context.calledFilter;
  const bool callingMatches =
      !calling.empty() &&
      (DigitsMatch(record, CallFieldRule(varnex::kCallingNumberField).offset, calling) ||
       DigitsMatch(record, CallFieldRule(varnex::kIncomingTrunkField).offset, calling));
  const bool calledMatches =
      !called.empty() &&
      DigitsMatch(record, CallFieldRule(varnex::kCalledNumberField).offset, called);
  if (!calling.empty() && !called.empty())
    return callingMatches && calledMatches;
  return callingMatches || calledMatches;
}

bool HasEndOfDataDigits(const std::uint8_t* record) {
  constexpr varnex::CallField kCalled = CallFieldRule(varnex::kCalledNumberField);
  const std::uint8_t* const digits = record + kCalled.offset;
  // A zero byte is two zero digits, so whole bytes can be compared.
  return std::all_of(digits, digits + kCalled.length, [](std::uint8_t b) { return b == 0; });
}

RecordBlankness BlanknessOfBlank(const std::uint8_t* record) {
  const std::uint8_t first = record[0];
  if ((first != 0x00 && first != 0xFF) ||
      !std::all_of(record, record + kRecordSize, [first](std::uint8_t b) { return b == first; }))
    return RecordBlankness::None;
  return first == 0xFF ? RecordBlankness::Filler : RecordBlankness::Zeros;
}

varnex::DateRule CallDateRule(int takenYear, int takenDayOfYear, bool iso) {
  varnex::DateRule rule;
  rule.year = takenYear;
  rule.stepsBack = true;
  rule.takenDayOfYear = takenDayOfYear;
  rule.order = varnex::DateRule::Order::YearFirst;
  rule.iso = iso;
  return rule;
}

varnex::FieldText RecordDate(std::uint16_t dayBytes, int takenYear, int takenDayOfYear) {
  return varnex::DateTextOf(dayBytes, CallDateRule(takenYear, takenDayOfYear, false));
}

}  // namespace Modmain
