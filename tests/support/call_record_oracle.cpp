/*
 * Decodes a call record by way of its hex text and prints the resulting line item by item. The
 * record's bytes become 84 digits, the run's state becomes a set of options, and from both
 * DecodeRecordHex fills a DecodedCall, which PrintDecodedFields writes in the order of the state's
 * field list. Positions are 1-based digits, so byte n of the record is digits 2n-1 and 2n. A
 * DecodedCall carries texts over from one record to the next, so a caller walking a file has to
 * reuse the same one.
 */
#include "support/call_record_oracle.h"

#include <algorithm>

#include "core/field_codecs.h"
#include "core/text_writer.h"

namespace varnex::testing {

std::string HexOfByte(std::uint8_t byte) {
  // The letters must be uppercase: the filler functions below look for 'F' and would miss 'f'.
  constexpr char kHex[] = "0123456789ABCDEF";
  return {kHex[byte >> 4], kHex[byte & 15]};
}

std::string RecordHex(const std::uint8_t* record) {
  std::string hex;
  for (int i = 0; i < kCallRecordSize; ++i)
    hex += HexOfByte(record[i]);
  return hex;
}

std::uint32_t HexToNumber(std::string_view hex) {
  // std::stoul throws when the text does not start with a number, so an empty view is not allowed
  // here.
  return static_cast<std::uint32_t>(std::stoul(std::string(hex), nullptr, 16));
}

std::string_view CutAtFiller(std::string_view digits) {
  // Without a filler, find returns npos and the minimum keeps the whole text. The result points
  // into the caller's digits and must not outlive them.
  return digits.substr(0, std::min(digits.find('F'), digits.size()));
}

std::string FillerToSpace(std::string_view digits) {
  std::string text(digits);
  std::replace(text.begin(), text.end(), 'F', ' ');
  return text;
}

DecodeOptions DecodeOptionsOf(const RunState& state, std::int64_t blockIndex) {
  DecodeOptions options;
  // A tool form cuts fillers as delimited output does, even when the delimited option is off.
  options.delimited = state.options.delimited || state.toolForm != ToolForm::None;
  options.selectedOnly = state.options.selectedOnly;
  options.callingFilter = state.callingFilter;
  options.calledFilter = state.calledFilter;
  options.takenYear = state.takenYear;
  options.takenDayOfYear = state.takenDayOfYear;
  // Blocks are counted from 0: of 10 blocks, the last is 9.
  options.lastBlock = blockIndex == state.blockCount - 1;
  return options;
}

// The year is settled before the day becomes a date, because a leap year shifts the result. With a
// header of day 123 of 2005, day 121 gives "2005-5-1", while day 124 is later than the header and
// gives "2004-5-3". Digits without a BCD value count as day 0 and stay in the header's year.
std::string OracleRecordDate(std::string_view dayDigits, int takenYear, int takenDayOfYear) {
  const double day = BcdToNumber(dayDigits).value_or(0);
  const std::int64_t year = day > takenDayOfYear ? takenYear - 1 : takenYear;
  const MonthAndDay date = DayOfYearToDate(WholeNumber(day), year);
  return DecimalText(year) + "-" + DecimalText(date.month) + "-" + DecimalText(date.day);
}

namespace {

// Digits first to last (1-based, both included) of the record.
std::string Digits(const std::string& hex, int first, int last) {
  return hex.substr(static_cast<std::size_t>(first - 1),
                    static_cast<std::size_t>(last - first + 1));
}

// Whether `filter` is the record's digits from digit `first` on; one that runs past digit 84
// does not match.
bool Matches(const std::string& hex, int first, const std::string& filter) {
  return static_cast<std::size_t>(first - 1) + filter.size() <= hex.size() &&
         hex.compare(static_cast<std::size_t>(first - 1), filter.size(), filter) == 0;
}

// The calling filter is tried on both numbers that DecodeRecordHex may swap, so the swap cannot
// change the selection. With both filters set, both must match; with one, that one decides; with
// none, selectedOnly picks nothing. An empty filter would match any record, hence the tests for
// empty.
bool Selected(const std::string& hex, const DecodeOptions& options) {
  if (!options.selectedOnly)
    return true;
  const std::string& g = options.callingFilter;
  const std::string& c = options.calledFilter;
  const bool calling = !g.empty() && (Matches(hex, 17, g) || Matches(hex, 27, g));
  const bool called = !c.empty() && Matches(hex, 37, c);
  if (!g.empty() && !c.empty())
    return calling && called;
  return calling || called;
}

}  // namespace

void DecodeRecordHex(DecodedCall& call, const std::string& hex, const DecodeOptions& options) {
  // "2345001FFF" becomes "2345001" when delimited, and "2345001" with three spaces otherwise.
  const auto clean = [&options](const std::string& digits) {
    return options.delimited ? std::string(CutAtFiller(digits)) : FillerToSpace(digits);
  };
  const auto number = [&hex](int first, int last) {
    return DecimalText(HexToNumber(Digits(hex, first, last)));
  };
  auto& f = call.fields;
  call.selected = Selected(hex, options);
  f[1] = Digits(hex, 1, 2);
  f[2] = number(3, 4);
  f[3] = number(5, 6);
  f[4] = OracleRecordDate(Digits(hex, 7, 10), options.takenYear, options.takenDayOfYear);
  f[5] = Digits(hex, 11, 12) + ":" + Digits(hex, 13, 14) + ":" + Digits(hex, 15, 16);
  f[6] = clean(Digits(hex, 17, 26));
  f[15] = clean(Digits(hex, 27, 36));
  if (f[1] == "30" || f[1] == "10")
    std::swap(f[6], f[15]);
  f[8] = clean(Digits(hex, 37, 54));
  // The data ends at zero dialled digits in the last block whatever the filters pick.
  call.endOfData = options.lastBlock && Digits(hex, 37, 54) == std::string(18, '0');
  // Fields set below this point keep their texts from the last selected record.
  if (!call.selected)
    return;
  f[9] = number(55, 56);
  f[10] = number(57, 58);
  f[11] = number(59, 60);
  f[12] = number(61, 64);
  f[13] = number(65, 70);
  f[14] = clean(Digits(hex, 71, 74));
  f[7] = number(75, 76);
  f[16] = number(77, 78);
  f[17] = Digits(hex, 79, 80) + "-" + Digits(hex, 81, 82);
  f[18] = number(83, 84);
}

void PrintDecodedFields(RunState& state, const DecodedCall& call) {
  for (int k = 1; k <= state.fieldCount; ++k) {
    const std::string& text = call.fields[static_cast<std::size_t>(state.fieldList[k])];
    const bool last = k == state.fieldCount;
    if (state.options.delimited) {
      PrintItem(state.outputFileNo, text, Ending::Nothing);
      if (!last)
        PrintItem(state.outputFileNo, state.delimiter, Ending::Nothing);
    } else {
      PrintItem(state.outputFileNo, text, last ? Ending::Nothing : Ending::ZoneAdvance);
    }
  }
  // The line end is an item of its own, so it is written even when the field list is empty.
  PrintItem(state.outputFileNo, "", Ending::EndOfLine);
}

}  // namespace varnex::testing
