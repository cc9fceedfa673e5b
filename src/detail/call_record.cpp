#include "detail/call_record.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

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

// Plain decimal text, "-" in front of a negative value, written at `at`; returns its end.
char* PutDecimal(char* at, std::int64_t value) {
  char room[24];
  if (value < 0)
    *at++ = '-';
  const std::string_view digits = varnex::DecimalDigits(
      value < 0 ? -static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value), room);
  return std::copy(digits.begin(), digits.end(), at);
}

// A hex number field as plain decimal text. The digits come from the record's own hex text,
// so they always convert; the conversion and the text are made without a temporary string.
void AssignHexNumber(varnex::FieldText& out, std::string_view hex) {
  const std::int64_t value = varnex::HexToNumber(hex).value_or(0);
  if (value < 256) {
    out.assign(varnex::DecimalOfByte(static_cast<std::uint8_t>(value)));
    return;
  }
  char room[24];
  out.assign(varnex::DecimalDigits(static_cast<std::uint64_t>(value), room));
}

// Eight characters at once with every F turned into a space: the bytes equal to F are found as
// the zero bytes of the word xor F...F, and xor-ing F xor space into them makes them spaces.
std::uint64_t FillerToSpaceWord(std::uint64_t word) {
  constexpr std::uint64_t kEach = 0x0101010101010101;
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7F;
  const std::uint64_t t = word ^ (kEach * 'F');
  const std::uint64_t zeroBytes = ~(((t & kLow7) + kLow7) | t | kLow7);  // 0x80 where F
  return word ^ ((zeroBytes >> 7) * ('F' ^ ' '));
}

// Digit strings lose their filler: cut at the first F for delimited lines, every F a space for
// fixed-width lines so that the columns keep their widths.
void AssignCleaned(varnex::FieldText& out, std::string_view digits, bool delimited) {
  if (delimited) {
    out.assign(varnex::CutAtFiller(digits));
    return;
  }
  const std::size_t size = std::min(digits.size(), varnex::FieldText::kCapacity);
  char* const text = out.Overwrite(size);
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, digits.data() + i, 8);
    word = FillerToSpaceWord(word);
    std::memcpy(text + i, &word, 8);
  }
  for (; i < size; ++i) {
    const char c = digits[i];
    text[i] = c == 'F' ? ' ' : c;
  }
}

// Two slices joined by one separator character, as they stand.
void AssignJoined(varnex::FieldText& out, std::string_view a, char separator, std::string_view b) {
  char room[16];
  const std::size_t n = std::min(a.size(), std::size_t{7});
  const std::size_t m = std::min(b.size(), std::size_t{8});
  std::copy_n(a.data(), n, room);
  room[n] = separator;
  std::copy_n(b.data(), m, room + n + 1);
  out.assign(room, n + 1 + m);
}

// Digits 11-12, ":", 13-14, ":", 15-16, as they stand.
void AssignTime(varnex::FieldText& out, std::string_view hex) {
  char room[8];
  std::size_t n = 0;
  for (const std::size_t first : {11, 13, 15}) {
    if (first > 11)
      room[n++] = ':';
    for (const char c : Digits(hex, first, 2))
      room[n++] = c;
  }
  out.assign(room, n);
}

void AssignRecordDate(varnex::FieldText& out, std::string_view dayDigits, int takenYear,
                      int takenDayOfYear) {
  const double day = varnex::BcdToNumber(dayDigits).value_or(0);
  // A day later in the year than the day the file was taken belongs to the year before.
  const std::int64_t year = day > takenDayOfYear ? takenYear - 1 : takenYear;
  const varnex::MonthAndDay date = varnex::DayOfYearToDate(varnex::WholeNumber(day), year);
  char room[80];
  char* end = PutDecimal(room, year);
  *end++ = '-';
  end = PutDecimal(end, date.month);
  *end++ = '-';
  end = PutDecimal(end, date.day);
  out.assign(room, static_cast<std::size_t>(end - room));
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
  const std::uint32_t wanted = state.fieldsDecoded;
  const auto wants = [wanted](int field) { return (wanted >> field & 1) != 0; };
  state.recordSelected = true;

  const std::string_view functionType = Digits(hex, 1, 2);
  if (wants(1))
    f[1].assign(functionType);
  if (wants(2))
    AssignHexNumber(f[2], Digits(hex, 3, 2));
  if (wants(3))
    AssignHexNumber(f[3], Digits(hex, 5, 2));
  if (wants(4))
    AssignRecordDate(f[4], Digits(hex, 7, 4), state.takenYear, state.takenDayOfYear);
  if (wants(5))
    AssignTime(f[5], hex);
  // Function types 30 and 10 carry the caller in the incoming trunk place and the trunk in the
  // calling number place.
  const bool swapped = functionType == "30" || functionType == "10";
  if (wants(6))
    AssignCleaned(f[6], Digits(hex, swapped ? 27 : 17, 10), delimited);
  if (wants(15))
    AssignCleaned(f[15], Digits(hex, swapped ? 17 : 27, 10), delimited);
  const std::string_view dialled = Digits(hex, 37, 18);
  if (wants(8))
    AssignCleaned(f[8], dialled, delimited);

  if (state.options.selectedOnly)
    state.recordSelected = PassesFilters(state);
  // The remaining fields, and the end-of-data test, are for selected records only; the others
  // leave them as the last selected record set them.
  if (!state.recordSelected)
    return;

  if (wants(9))
    AssignHexNumber(f[9], Digits(hex, 55, 2));
  if (wants(10))
    AssignHexNumber(f[10], Digits(hex, 57, 2));
  if (wants(11))
    AssignHexNumber(f[11], Digits(hex, 59, 2));
  if (wants(12))
    AssignHexNumber(f[12], Digits(hex, 61, 4));
  if (wants(13))
    AssignHexNumber(f[13], Digits(hex, 65, 6));
  if (wants(14))
    AssignCleaned(f[14], Digits(hex, 71, 4), delimited);
  if (wants(7))
    AssignHexNumber(f[7], Digits(hex, 75, 2));
  if (wants(16))
    AssignHexNumber(f[16], Digits(hex, 77, 2));
  if (wants(17))
    AssignJoined(f[17], Digits(hex, 79, 2), '-', Digits(hex, 81, 2));
  if (wants(18))
    AssignHexNumber(f[18], Digits(hex, 83, 2));

  // Eighteen zero dialled digits end the data, but only in the last block. Zeros hold no
  // filler, so the raw digits and the cleaned field 8 agree on it.
  if (dialled == kEndOfDataDigits && state.blockIndex == state.blockCount - 1) {
    state.endOfData = true;
  }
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
