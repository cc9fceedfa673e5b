#include "detail/call_record.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/field_codecs.h"

namespace Modmain {
namespace {

constexpr std::string_view kEndOfDataDigits = "000000000000000000";
constexpr std::size_t kRecordDigits = 2 * kRecordSize;

// Hex digits `first` (1-based) to `first + count - 1` of the record; shorter at its end.
std::string_view Digits(std::string_view hex, std::size_t first, std::size_t count) {
  if (first > hex.size())
    return {};
  return hex.substr(first - 1, count);
}

// The slices of a record text: checked for a text of any length, taken as they are from the
// 84 digits of a whole record.
template <bool kWhole>
struct Slices {
  std::string_view hex;
  std::string_view operator()(std::size_t first, std::size_t count) const {
    if constexpr (kWhole)
      return {hex.data() + first - 1, count};
    else
      return Digits(hex, first, count);
  }
};

// Whether the record digits from position `first` on are exactly `filter`. A slice that runs
// past the record's end is shorter than the filter and does not match.
bool Matches(std::string_view hex, std::size_t first, std::string_view filter) {
  return Digits(hex, first, filter.size()) == filter;
}

// A hex number field as plain decimal text. The digits come from the record's own hex text,
// so they always convert; a text of other characters gives 0.
[[gnu::always_inline]] inline void AssignHexNumber(varnex::FieldText& out, std::string_view hex) {
  const std::int64_t value = varnex::HexToNumber(hex).value_or(0);
  char* const room = out.Room();
  out.Resize(static_cast<std::size_t>(
      varnex::PutDecimalDigits(static_cast<std::uint64_t>(value), room) - room));
}

// Digit strings lose their filler: cut at the first F for delimited lines, every F a space for
// fixed-width lines so that the columns keep their widths.
[[gnu::always_inline]] inline void AssignCleaned(varnex::FieldText& out, std::string_view digits,
                                                 bool delimited) {
  if (delimited) {
    out.assign(varnex::CutAtFiller(digits));
    return;
  }
  const std::size_t size = std::min(digits.size(), varnex::FieldText::kCapacity);
  varnex::CopyFillerToSpace(digits.data(), size, out.Overwrite(size));
}

// Two slices joined by one separator character, as they stand.
void AssignJoined(varnex::FieldText& out, std::string_view a, char separator, std::string_view b) {
  char* const room = out.Room();
  const std::size_t n = std::min(a.size(), std::size_t{7});
  const std::size_t m = std::min(b.size(), std::size_t{8});
  varnex::CopyShort(room, a.data(), n);
  room[n] = separator;
  varnex::CopyShort(room + n + 1, b.data(), m);
  out.Resize(n + 1 + m);
}

// The three pairs of digits, joined by ":", as they stand.
[[gnu::always_inline]] inline void AssignTime(varnex::FieldText& out, std::string_view hours,
                                              std::string_view minutes, std::string_view seconds) {
  char* const room = out.Room();
  std::size_t n = 0;
  const auto put = [room, &n](std::string_view pair) {
    for (const char c : pair)
      room[n++] = c;
  };
  put(hours);
  room[n++] = ':';
  put(minutes);
  room[n++] = ':';
  put(seconds);
  out.Resize(n);
}

void AssignRecordDate(varnex::FieldText& out, std::string_view dayDigits, int takenYear,
                      int takenDayOfYear) {
  // A day later in the year than the day the file was taken belongs to the year before.
  std::int64_t day = 0;
  bool later = false;
  const auto isDecimal = [](char c) { return c >= '0' && c <= '9'; };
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

// The same through the memo of the last record's date: the calls of a file come in date order,
// so the digits seldom change from one record to the next.
[[gnu::always_inline]] inline void AssignRecordDateOnce(varnex::FieldText& out,
                                                        varnex::FieldMemo& memo,
                                                        std::string_view dayDigits, int takenYear,
                                                        int takenDayOfYear) {
  std::int64_t digits = -1;  // no four-digit text gives -1
  if (dayDigits.size() == 4) {
    std::uint32_t word;
    std::memcpy(&word, dayDigits.data(), 4);
    digits = word;
  }
  auto& key = memo.key;
  if (!memo.valid || key[0] != digits || key[1] != takenYear || key[2] != takenDayOfYear) {
    AssignRecordDate(memo.text, dayDigits, takenYear, takenDayOfYear);
    key = {digits, takenYear, takenDayOfYear};
    memo.valid = digits >= 0;
  }
  out = memo.text;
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

template <bool kWhole>
void DecodeFields(varnex::RunState& state) {
  const Slices<kWhole> digits{state.recordHex};
  auto& f = state.fields;
  const bool delimited = state.options.delimited;
  const std::uint32_t wanted = state.fieldsDecoded;
  const auto wants = [wanted](int field) { return (wanted >> field & 1) != 0; };
  state.recordSelected = true;

  const std::string_view functionType = digits(1, 2);
  if (wants(1))
    f[1].assign(functionType);
  if (wants(2))
    AssignHexNumber(f[2], digits(3, 2));
  if (wants(3))
    AssignHexNumber(f[3], digits(5, 2));
  if (wants(4))
    AssignRecordDateOnce(f[4], state.recordDateMemo, digits(7, 4), state.takenYear,
                         state.takenDayOfYear);
  if (wants(5))
    AssignTime(f[5], digits(11, 2), digits(13, 2), digits(15, 2));
  // Function types 30 and 10 carry the caller in the incoming trunk place and the trunk in the
  // calling number place.
  const bool swapped = functionType == "30" || functionType == "10";
  if (wants(6))
    AssignCleaned(f[6], digits(swapped ? 27 : 17, 10), delimited);
  if (wants(15))
    AssignCleaned(f[15], digits(swapped ? 17 : 27, 10), delimited);
  const std::string_view dialled = digits(37, 18);
  if (wants(8))
    AssignCleaned(f[8], dialled, delimited);

  if (state.options.selectedOnly)
    state.recordSelected = PassesFilters(state);
  // The remaining fields, and the end-of-data test, are for selected records only; the others
  // leave them as the last selected record set them.
  if (!state.recordSelected)
    return;

  if (wants(9))
    AssignHexNumber(f[9], digits(55, 2));
  if (wants(10))
    AssignHexNumber(f[10], digits(57, 2));
  if (wants(11))
    AssignHexNumber(f[11], digits(59, 2));
  if (wants(12))
    AssignHexNumber(f[12], digits(61, 4));
  if (wants(13))
    AssignHexNumber(f[13], digits(65, 6));
  if (wants(14))
    AssignCleaned(f[14], digits(71, 4), delimited);
  if (wants(7))
    AssignHexNumber(f[7], digits(75, 2));
  if (wants(16))
    AssignHexNumber(f[16], digits(77, 2));
  if (wants(17))
    AssignJoined(f[17], digits(79, 2), '-', digits(81, 2));
  if (wants(18))
    AssignHexNumber(f[18], digits(83, 2));

  // Eighteen zero dialled digits end the data, but only in the last block. Zeros hold no
  // filler, so the raw digits and the cleaned field 8 agree on it.
  if (state.blockIndex == state.blockCount - 1 && dialled == kEndOfDataDigits)
    state.endOfData = true;
}

}  // namespace

void DecodeCallRecord(varnex::RunState& state) {
  if (state.recordHex.size() == kRecordDigits)
    DecodeFields<true>(state);
  else
    DecodeFields<false>(state);
}

void ChooseDecodedFields(varnex::RunState& state) {
  std::uint32_t wanted = 0;
  for (int k = 1; k <= state.fieldCount; ++k)
    wanted |= std::uint32_t{1} << state.fieldList[k];
  // The datewise walk names its files by the record date.
  if (state.options.multiFile && !state.options.byCount)
    wanted |= std::uint32_t{1} << 4;
  state.fieldsDecoded = wanted;
}

std::string RecordDate(std::string_view dayDigits, int takenYear, int takenDayOfYear) {
  varnex::FieldText text;
  AssignRecordDate(text, dayDigits, takenYear, takenDayOfYear);
  return text.str();
}

}  // namespace Modmain
