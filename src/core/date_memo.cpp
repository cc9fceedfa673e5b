/*
 * Turns the two BCD day bytes of a record into date text and remembers each text by its byte pair.
 * DateTextOf does the conversion from the bytes and the rule alone. DateMemo calls it through Make
 * the first time a pair comes, and later finds the text through a table of places.
 */
#include "core/date_memo.h"

#include <cstring>
#include <new>
#include <optional>
#include <string>

#include "core/digits.h"
#include "core/field_codecs.h"
#include "core/tool_forms.h"

namespace varnex {

FieldText DateTextOf(std::uint16_t dayBytes, const DateRule& rule) {
  char digits[4];
  PutHexPair(digits, static_cast<std::uint8_t>(dayBytes >> 8));
  PutHexPair(digits + 2, static_cast<std::uint8_t>(dayBytes & 0xFF));
  const double value = BcdToNumber(std::string_view(digits, 4)).value_or(0);
  const std::int64_t dayOfYear = WholeNumber(value);
  // With header year 2005 and taken day 3, day 364 belongs to 2004. The year is settled before the
  // conversion because it decides the leap day: the date is 2004-12-29.
  const std::int64_t year =
      rule.stepsBack && value > rule.takenDayOfYear ? rule.year - 1 : rule.year;
  const MonthAndDay date = DayOfYearToDate(dayOfYear, year);
  if (rule.iso) {
    if (const std::optional<std::string> iso = IsoDate(year, date.month, date.day))
      return FieldText(*iso);
  }
  // Room for three signed 64-bit numbers of up to 20 characters each and two separators.
  char text[3 * 24];
  char* end = text;
  const char separator = rule.order == DateRule::Order::YearFirst ? '-' : '/';
  const std::int64_t parts[] = {rule.order == DateRule::Order::YearFirst ? year : date.day,
                                date.month,
                                rule.order == DateRule::Order::YearFirst ? date.day : year};
  for (const std::int64_t part : parts) {
    if (end != text)
      *end++ = separator;
    end = PutSignedDecimal(end, part);
  }
  return FieldText(std::string_view(text, static_cast<std::size_t>(end - text)));
}

namespace {

std::uint32_t* ZeroedPlaces(std::size_t count) {
  auto* places = static_cast<std::uint32_t*>(std::calloc(count, sizeof(std::uint32_t)));
  if (places == nullptr)
    throw std::bad_alloc();
  return places;
}

}  // namespace

// The one empty text fills index 0, so place 0 can mean "not made yet".
DateMemo::DateMemo(const DateRule& rule) : rule_(rule), places_(ZeroedPlaces(kKeys)), texts_(1) {}

DateMemo::DateMemo(const DateMemo& other)
    : rule_(other.rule_), places_(ZeroedPlaces(kKeys)), texts_(other.texts_) {
  std::memcpy(places_.get(), other.places_.get(), kKeys * sizeof(std::uint32_t));
}

// The place is stored only after the text is in, so a throwing push_back leaves the key unmade.
// Growing texts_ may move the texts: a reference from Of holds only until a new date is made.
std::uint32_t DateMemo::Make(unsigned key) {
  texts_.push_back(DateTextOf(static_cast<std::uint16_t>(key), rule_));
  const auto place = static_cast<std::uint32_t>(texts_.size() - 1);
  places_[key] = place;
  return place;
}

}  // namespace varnex
