// The dates of the switch's records, both jobs: a date is two BCD bytes, the day of the year,
// dated in the year of the file's header. DateMemo keeps the text of each distinct pair of day
// bytes a run meets, made the first time they come: a file's calls share a few dates, in runs or
// interleaved, and a damaged file a few thousand at most. docs/formats.md, "Call record" and
// "TAXIL record", describes the dates.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/field_text.h"

namespace varnex {

// How the dates of a run are dated and written.
struct DateRule {
  int year = 0;  // the year of the file's header
  // A call record's date of a later day of the year than the day the file was taken belongs to
  // the year before; a TAXIL record's date is always of the header's year.
  bool stepsBack = false;
  int takenDayOfYear = 0;
  // The text: "Y-M-D" (call records) or "D/M/Y" (TAXIL records), without padding; or as the
  // tools' forms give it, "YYYY-MM-DD" where month and day are a date of the year, else the
  // same text as printed.
  enum class Order { YearFirst, DayFirst } order = Order::YearFirst;
  bool iso = false;
};

// The text of the date of the day bytes (high byte first) by `rule`: the decimal digits of the
// four BCD digits before a damaged nibble are the day of the year; day 0 is "1-0" of its month
// and day, a day beyond the year's length lies in month 13.
FieldText DateTextOf(std::uint16_t dayBytes, const DateRule& rule);

class DateMemo {
 public:
  explicit DateMemo(const DateRule& rule);
  DateMemo(const DateMemo& other);
  DateMemo& operator=(const DateMemo&) = delete;

  // The text of the date of the two day bytes at `dayBytes`.
  const FieldText& Of(const std::uint8_t* dayBytes) {
    const unsigned key = static_cast<unsigned>(dayBytes[0]) << 8 | dayBytes[1];
    std::uint32_t place = places_[key];
    if (place == 0) [[unlikely]]
      place = Make(key);
    return texts_[place];
  }
  // How many distinct dates it has made.
  std::size_t size() const { return texts_.size() - 1; }

 private:
  std::uint32_t Make(unsigned key);

  struct Free {
    void operator()(std::uint32_t* places) const { std::free(places); }
  };
  // By day bytes: where its text is in texts_, 0 not made yet. Zeroed by the system, not by a
  // loop: a run that writes no date touches none of it.
  static constexpr std::size_t kKeys = std::size_t{1} << 16;
  DateRule rule_;
  std::unique_ptr<std::uint32_t[], Free> places_;
  std::vector<FieldText> texts_;  // [0] unused
};

}  // namespace varnex
