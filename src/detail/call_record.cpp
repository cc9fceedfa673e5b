#include "detail/call_record.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/field_codecs.h"
#include "detail/call_record_fields.h"

namespace Modmain {
namespace {

using record_fields::Digits;

constexpr std::string_view kEndOfDataDigits = "000000000000000000";
constexpr std::size_t kRecordDigits = 2 * kRecordSize;

// Whether the record digits from position `first` on are exactly `filter`. A slice that runs
// past the record's end is shorter than the filter and does not match.
bool Matches(std::string_view hex, std::size_t first, std::string_view filter) {
  return Digits(hex, first, filter.size()) == filter;
}

// The calling filter looks at the calling number and the incoming trunk digits (either may
// hold the caller, by function type), the called filter at the dialled digits; both raw.
bool PassesFilters(const varnex::RunState& state) {
  std::string_view hex = state.recordHex;
  const std::string_view calling = state.callingFilter;
  const std::string_view called = state.calledFilter;
  const bool callingMatches =
      !calling.empty() && (Matches(hex, 17, calling) || Matches(hex, 27, calling));
  const bool calledMatches = !called.empty() && Matches(hex, 37, called);
  if (!calling.empty() && !called.empty())
    return callingMatches && calledMatches;
  return callingMatches || calledMatches;
}

// The sink that puts each field into its place in state.fields.
auto IntoFields(varnex::RunState& state) {
  return [&f = state.fields](int field, auto put) __attribute__((always_inline)) {
    varnex::FieldText& text = f[static_cast<std::size_t>(field)];
    text.Resize(static_cast<std::size_t>(put(text.Room()) - text.Room()));
  };
}

// The fields of `wanted` into state.fields, from the record text.
template <bool kWhole>
void PutIntoFields(varnex::RunState& state, std::uint32_t wanted, bool selected) {
  record_fields::PutRecordFields<kWhole>(state, state.recordHex, wanted, selected,
                                         IntoFields(state));
}

// The dialled digits of the end-of-data record, from the record's bytes when the walk has them.
bool HasEndOfDataDigits(const varnex::RunState& state) {
  if (const std::uint8_t* bytes = state.recordBytes) {
    constexpr std::size_t kDialledOffset = 18;
    constexpr std::size_t kDialledBytes = 9;
    return std::all_of(bytes + kDialledOffset, bytes + kDialledOffset + kDialledBytes,
                       [](std::uint8_t b) { return b == 0; });
  }
  return Digits(state.recordHex, 37, 18) == kEndOfDataDigits;
}

// The fields every record gets, selected or not: 1 to 6, 8 and 15.
constexpr std::uint32_t kFieldsOfEveryRecord = 0x7E | 1u << 8 | 1u << 15;

template <bool kWhole>
void DecodeFields(varnex::RunState& state) {
  state.recordSelected = !state.options.selectedOnly || PassesFilters(state);
  if (state.recordBytes != nullptr) {
    // The walk's record: the same fields from its bytes.
    const std::uint32_t wanted =
        state.fieldsDecoded & (state.recordSelected ? ~std::uint32_t{0} : kFieldsOfEveryRecord);
    record_fields::PutLineFieldsFromBytes(state, state.recordBytes, wanted, IntoFields(state));
  } else {
    PutIntoFields<kWhole>(state, state.fieldsDecoded, state.recordSelected);
  }
  // Eighteen zero dialled digits end the data, but only in the last block, and whether or not
  // the filters select the record. Zeros hold no filler, so the raw digits and the cleaned
  // field 8 agree on it.
  if (state.blockIndex == state.blockCount - 1 && HasEndOfDataDigits(state))
    state.endOfData = true;
}

}  // namespace

void DecodeCallRecord(varnex::RunState& state) {
  if (state.recordHex.size() == kRecordDigits)
    DecodeFields<true>(state);
  else
    DecodeFields<false>(state);
}

void DecodeFieldsOfLine(varnex::RunState& state) {
  if (state.recordHex.size() == kRecordDigits)
    PutIntoFields<true>(state, state.fieldsInLine, true);
  else
    PutIntoFields<false>(state, state.fieldsInLine, true);
}

bool IsFillerRecord(const std::uint8_t* bytes) {
  return std::all_of(bytes, bytes + kRecordSize, [](std::uint8_t b) { return b == 0xFF; });
}

void ChooseDecodedFields(varnex::RunState& state) {
  std::uint32_t inLine = 0;
  for (int k = 1; k <= state.fieldCount; ++k)
    inLine |= std::uint32_t{1} << state.fieldList[k];
  state.fieldsInLine = inLine;
  // The datewise walk names its files by the record date.
  const bool datewise = state.options.multiFile && !state.options.byCount;
  state.fieldsDecoded = datewise ? std::uint32_t{1} << 4 : 0;
  state.recordHexWanted = state.options.selectedOnly;
}

std::string RecordDate(std::string_view dayDigits, int takenYear, int takenDayOfYear) {
  varnex::FieldText text;
  record_fields::AssignRecordDate(text, dayDigits, takenYear, takenDayOfYear);
  return text.str();
}

namespace record_fields {

void AssignRecordDate(varnex::FieldText& out, std::string_view dayDigits, int takenYear,
                      int takenDayOfYear) {
  // A day later in the year than the day the file was taken belongs to the year before.
  std::int64_t day = 0;
  bool later = false;
  const auto isDecimal = [](char c) __attribute__((always_inline)) {
    return c >= '0' && c <= '9';
  };
  if (dayDigits.size() == 4 && isDecimal(dayDigits[0]) && isDecimal(dayDigits[1]) &&
      isDecimal(dayDigits[2]) && isDecimal(dayDigits[3])) {
    day = (dayDigits[0] - '0') * 1000 + (dayDigits[1] - '0') * 100 + (dayDigits[2] - '0') * 10 +
          (dayDigits[3] - '0');
    later = day > takenDayOfYear;
  } else {
    const double value = varnex::BcdToNumber(dayDigits).value_or(0);
    day = varnex::WholeNumber(value);
    later = value > takenDayOfYear;
  }
  const std::int64_t year = later ? takenYear - 1 : takenYear;
  const varnex::MonthAndDay date = varnex::DayOfYearToDate(day, year);
  char* const room = out.Room();
  char* end = varnex::PutDecimal(year, room);
  *end++ = '-';
  end = varnex::PutDecimal(date.month, end);
  *end++ = '-';
  end = varnex::PutDecimal(date.day, end);
  out.Resize(static_cast<std::size_t>(end - room));
}

}  // namespace record_fields

}  // namespace Modmain
