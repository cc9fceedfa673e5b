#include "detail/call_record.h"

#include <algorithm>
#include <optional>
#include <string>

#include "core/field_codecs.h"
#include "core/tool_forms.h"
#include "detail/record_fields.h"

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

// The sink that puts each field into its place in state.fields.
auto IntoFields(varnex::RunState& state) {
  return [&fields = state.fields](int field, auto put) {
    varnex::FieldText& text = fields[static_cast<std::size_t>(field)];
    char room[kFieldTextMax + kFieldWritePast];
    text.assign(room, static_cast<std::size_t>(put(room) - room));
  };
}

}  // namespace

bool IsSelected(const varnex::RunState& state, const std::uint8_t* record) {
  if (!state.options.selectedOnly)
    return true;
  // Both filters on the raw digits, before the filler rule and whatever the function type swaps.
  const std::string_view calling = state.callingFilter;
  const std::string_view called = state.calledFilter;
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
  return std::all_of(digits, digits + kCalled.length, [](std::uint8_t b) { return b == 0; });
}

RecordBlankness BlanknessOfBlank(const std::uint8_t* record) {
  const std::uint8_t first = record[0];
  if ((first != 0x00 && first != 0xFF) ||
      !std::all_of(record, record + kRecordSize, [first](std::uint8_t b) { return b == first; }))
    return RecordBlankness::None;
  return first == 0xFF ? RecordBlankness::Filler : RecordBlankness::Zeros;
}

void DecodeCallRecord(varnex::RunState& state, const std::uint8_t* record) {
  state.recordSelected = IsSelected(state, record);
  const std::uint32_t wanted =
      state.recordSelected ? ~std::uint32_t{0} : varnex::kFieldsOfEveryRecord;
  CallDates dates(state.takenYear, state.takenDayOfYear);
  if (state.options.delimited)
    PutFields<varnex::Filler::Cut>(record, wanted, dates, IntoFields(state));
  else
    PutFields<varnex::Filler::ToSpace>(record, wanted, dates, IntoFields(state));
  if (state.blockIndex == state.blockCount - 1 && HasEndOfDataDigits(record))
    state.endOfData = true;
}

std::string RecordDate(std::string_view dayDigits, int takenYear, int takenDayOfYear) {
  varnex::FieldText text;
  AssignCallDate(text, dayDigits, takenYear, takenDayOfYear);
  return text.str();
}

namespace {

struct CallDate {
  std::int64_t year;
  varnex::MonthAndDay monthAndDay;
};

CallDate CallDateOf(std::string_view dayDigits, int takenYear, int takenDayOfYear) {
  // A day later in the year than the day the file was taken belongs to the year before.
  const double value = varnex::BcdToNumber(dayDigits).value_or(0);
  const std::int64_t day = varnex::WholeNumber(value);
  const std::int64_t year = value > takenDayOfYear ? takenYear - 1 : takenYear;
  return {year, varnex::DayOfYearToDate(day, year)};
}

void AssignDate(varnex::FieldText& out, const CallDate& date) {
  char room[kFieldTextMax + kFieldWritePast];
  char* end = varnex::PutSignedDecimal(room, date.year);
  *end++ = '-';
  end = varnex::PutSignedDecimal(end, date.monthAndDay.month);
  *end++ = '-';
  end = varnex::PutSignedDecimal(end, date.monthAndDay.day);
  out.assign(room, static_cast<std::size_t>(end - room));
}

}  // namespace

void AssignCallDate(varnex::FieldText& out, std::string_view dayDigits, int takenYear,
                    int takenDayOfYear) {
  AssignDate(out, CallDateOf(dayDigits, takenYear, takenDayOfYear));
}

void CallDates::Make(std::uint16_t bytes) {
  char digits[4];
  varnex::PutHexPair(digits, static_cast<std::uint8_t>(bytes >> 8));
  varnex::PutHexPair(digits + 2, static_cast<std::uint8_t>(bytes & 0xFF));
  const CallDate date = CallDateOf(std::string_view(digits, 4), year_, dayOfYear_);
  AssignDate(text_, date);
  const std::optional<std::string> iso =
      varnex::IsoDate(date.year, date.monthAndDay.month, date.monthAndDay.day);
  iso_ = iso ? varnex::FieldText(*iso) : text_;
  bytes_ = bytes;
  made_ = true;
}

}  // namespace Modmain
