#include "detail/call_record.h"

#include <algorithm>

#include "core/field_codecs.h"

namespace Modmain {
namespace {

constexpr std::string_view kEndOfDataDigits = "000000000000000000";

// Hex digits `first` (1-based) to `first + count - 1` of the record; shorter at its end.
std::string_view Digits(std::string_view hex, std::size_t first, std::size_t count) {
  if (first > hex.size())
    return {};
  return hex.substr(first - 1, count);
}

// Whether the record digits from position `first` on are exactly `filter`. A slice that runs
// past the record's end is shorter than the filter and does not match.
bool Matches(std::string_view hex, std::size_t first, std::string_view filter) {
  return Digits(hex, first, filter.size()) == filter;
}

// Plain decimal text, "-" in front of a negative value.
void AppendDecimal(std::string& out, std::int64_t value) {
  char room[24];
  if (value < 0)
    out.push_back('-');
  out.append(varnex::DecimalDigits(
      value < 0 ? -static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value), room));
}

// A hex number field as plain decimal text.
void AssignHexNumber(std::string& out, std::string_view hex) {
  out.clear();
  AppendDecimal(out, varnex::HexToNumber(hex).value_or(0));
}

// Digit strings lose their filler: cut at the first F for delimited lines, every F a space for
// fixed-width lines so that the columns keep their widths.
void AssignCleaned(std::string& out, std::string_view digits, bool delimited) {
  if (delimited) {
    out.assign(varnex::CutAtFiller(digits));
  } else {
    out.assign(digits);
    std::replace(out.begin(), out.end(), 'F', ' ');
  }
}

// Two slices joined by one separator character, as they stand.
void AssignJoined(std::string& out, std::string_view a, char separator, std::string_view b) {
  out.assign(a);
  out.push_back(separator);
  out.append(b);
}

void AssignRecordDate(std::string& out, std::string_view dayDigits, int takenYear,
                      int takenDayOfYear) {
  const double day = varnex::BcdToNumber(dayDigits).value_or(0);
  // A day later in the year than the day the file was taken belongs to the year before.
  const std::int64_t year = day > takenDayOfYear ? takenYear - 1 : takenYear;
  const varnex::MonthAndDay date = varnex::DayOfYearToDate(varnex::WholeNumber(day), year);
  out.clear();
  AppendDecimal(out, year);
  out.push_back('-');
  AppendDecimal(out, date.month);
  out.push_back('-');
  AppendDecimal(out, date.day);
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

}  // namespace

void DecodeCallRecord(varnex::RunState& state) {
  std::string_view hex = state.recordHex;
  auto& f = state.fields;
  const bool delimited = state.options.delimited;
  state.recordSelected = true;

  f[1].assign(Digits(hex, 1, 2));
  AssignHexNumber(f[2], Digits(hex, 3, 2));
  AssignHexNumber(f[3], Digits(hex, 5, 2));
  AssignRecordDate(f[4], Digits(hex, 7, 4), state.takenYear, state.takenDayOfYear);
  f[5].assign(Digits(hex, 11, 2));
  f[5].push_back(':');
  f[5].append(Digits(hex, 13, 2));
  f[5].push_back(':');
  f[5].append(Digits(hex, 15, 2));
  // Function types 30 and 10 carry the caller in the incoming trunk place and the trunk in the
  // calling number place.
  const bool swapped = f[1] == "30" || f[1] == "10";
  AssignCleaned(f[6], Digits(hex, swapped ? 27 : 17, 10), delimited);
  AssignCleaned(f[15], Digits(hex, swapped ? 17 : 27, 10), delimited);
  AssignCleaned(f[8], Digits(hex, 37, 18), delimited);

  if (state.options.selectedOnly)
    state.recordSelected = PassesFilters(state);
  // The remaining fields, and the end-of-data test, are for selected records only; the others
  // leave them as the last selected record set them.
  if (!state.recordSelected)
    return;

  AssignHexNumber(f[9], Digits(hex, 55, 2));
  AssignHexNumber(f[10], Digits(hex, 57, 2));
  AssignHexNumber(f[11], Digits(hex, 59, 2));
  AssignHexNumber(f[12], Digits(hex, 61, 4));
  AssignHexNumber(f[13], Digits(hex, 65, 6));
  AssignCleaned(f[14], Digits(hex, 71, 4), delimited);
  AssignHexNumber(f[7], Digits(hex, 75, 2));
  AssignHexNumber(f[16], Digits(hex, 77, 2));
  AssignJoined(f[17], Digits(hex, 79, 2), '-', Digits(hex, 81, 2));
  AssignHexNumber(f[18], Digits(hex, 83, 2));

  // Eighteen zero dialled digits end the data, but only in the last block.
  if (f[8] == kEndOfDataDigits && state.blockIndex == state.blockCount - 1) {
    state.endOfData = true;
  }
}

std::string RecordDate(std::string_view dayDigits, int takenYear, int takenDayOfYear) {
  std::string text;
  AssignRecordDate(text, dayDigits, takenYear, takenDayOfYear);
  return text;
}

}  // namespace Modmain
