/*
 * Turns a comma-separated list into box indices and lays the same boxes out for help text.
 * ParseBoxList splits the list and hands each item to an ItemReader, which adds to one shared set
 * or throws at the first item it cannot use. Parsing and printing both work from a BoxNames, where
 * a box's index is firstIndex plus its position in names, so the order of the name arrays fixes
 * the numbering.
 */
#include "cli/box_list.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <optional>
#include <set>
#include <sstream>

#include "detail/output_layout.h"
#include "taxil/taxil_body.h"

namespace varnex::cli {
namespace {

std::vector<std::string> SplitList(const std::string& list) {
  std::vector<std::string> items;
  std::stringstream stream(list);
  for (std::string item; std::getline(stream, item, ',');)
    items.push_back(item);
  // getline yields nothing after a final comma, so "1,2," would pass as two items; the empty one
  // is added for Read to refuse. back() needs a non-empty list, which ParseBoxList ensures.
  if (list.back() == ',')
    items.emplace_back();
  return items;
}

// Folds ASCII letters only, whatever the locale.
char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameLetters(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return Lower(x) == Lower(y); });
}

bool IsDigits(const std::string& text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The value of a digit string, or -1 when it does not fit an int.
int IndexValue(const std::string& digits) {
  int value = -1;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return error == std::errc() && end == digits.data() + digits.size() ? value : -1;
}

struct Range {
  int first;
  int last;
};

// "7" or "1-8" as a range of indices; nothing when `item` is neither.
std::optional<Range> IndexRange(const std::string& item) {
  // Splits at the first dash, so "1-2-3" leaves "2-3" as the last part, which is not all digits,
  // and the item is no range.
  const std::size_t dash = item.find('-');
  const std::string first = item.substr(0, dash);
  const std::string last = dash == std::string::npos ? first : item.substr(dash + 1);
  if (!IsDigits(first) || !IsDigits(last))
    return std::nullopt;
  // A number too large for an int becomes -1 here, so Read reports it as out of range rather than
  // as unknown.
  return Range{IndexValue(first), IndexValue(last)};
}

class ItemReader {
 public:
  ItemReader(const std::string& option, const std::string& list, const BoxNames& boxes)
      : option_(option), list_(list), boxes_(boxes) {}

  // Ticks the boxes of one item into `ticked`.
  void Read(const std::string& item, std::set<int>& ticked) const {
    if (item.empty())
      Refuse("empty item in \"" + list_ + "\"");
    const int count = static_cast<int>(boxes_.names.size());
    const int lastIndex = boxes_.firstIndex + count - 1;
    if (SameLetters(item, "all")) {
      for (int index = boxes_.firstIndex; index <= lastIndex; ++index)
        ticked.insert(index);
      return;
    }
    for (int i = 0; i < count; ++i) {
      if (SameLetters(item, boxes_.names[i])) {
        ticked.insert(boxes_.firstIndex + i);
        return;
      }
    }
    // Names were tried first; where boxes are not numbered, digits get no second chance and are
    // refused as unknown.
    const std::optional<Range> range = boxes_.numbered ? IndexRange(item) : std::nullopt;
    if (!range)
      Refuse("unknown " + std::string(boxes_.kind) + " \"" + item + "\"");
    const auto inside = [&](int index) { return index >= boxes_.firstIndex && index <= lastIndex; };
    // Both ends are checked before the loop below inserts anything: with boxes 1 to 18, "0-3" is
    // refused whole.
    if (!inside(range->first) || !inside(range->last)) {
      Refuse("\"" + item + "\": the " + boxes_.kind + "s are numbered " +
             std::to_string(boxes_.firstIndex) + " to " + std::to_string(lastIndex));
    }
    if (range->first > range->last)
      Refuse("range \"" + item + "\" runs backwards");
    for (int index = range->first; index <= range->last; ++index)
      ticked.insert(index);
  }

 private:
  [[noreturn]] void Refuse(const std::string& why) const {
    throw CLI::ValidationError(option_, why);
  }

  // Held by reference, so the reader must not outlive the strings and boxes it was built from.
  const std::string& option_;
  const std::string& list_;
  const BoxNames& boxes_;
};

}  // namespace

BoxNames FieldBoxes() {
  // Entry 0 of the array is skipped, so that names[0] is the box of index 1.
  return {"field", std::span(Modmain::kColumnNames).subspan(1), 1, true};
}

BoxNames ColumnBoxes() {
  return {"column", std::span(ModTaxil::kTaxilColumnNames), 0, false};
}

std::vector<int> ParseBoxList(const std::string& option, const std::string& list,
                              const BoxNames& boxes) {
  if (list.empty())
    return {};
  const ItemReader reader(option, list, boxes);
  // The set sorts and drops repeats: "3,1-3" gives 1, 2, 3.
  std::set<int> ticked;
  for (const std::string& item : SplitList(list))
    reader.Read(item, ticked);
  return {ticked.begin(), ticked.end()};
}

std::vector<std::string> BoxListWords(const BoxNames& boxes) {
  std::vector<std::string> words(boxes.names.begin(), boxes.names.end());
  if (boxes.numbered) {
    for (std::size_t i = 0; i < boxes.names.size(); ++i)
      words.push_back(std::to_string(boxes.firstIndex + static_cast<int>(i)));
  }
  words.emplace_back("all");
  return words;
}

std::string BoxTable(const BoxNames& boxes, int columns, int indent) {
  const int count = static_cast<int>(boxes.names.size());
  // Rounds up, and columns must not be zero: 18 boxes in 3 columns give (18 + 2) / 3 = 6 rows.
  const int rows = (count + columns - 1) / columns;
  std::size_t nameWidth = 0;
  for (const char* name : boxes.names)
    nameWidth = std::max(nameWidth, std::string(name).size());
  const int indexWidth = static_cast<int>(std::to_string(boxes.firstIndex + count - 1).size());
  std::ostringstream table;
  for (int row = 0; row < rows; ++row) {
    std::string line(static_cast<std::size_t>(indent), ' ');
    // Boxes run down the columns: with 6 rows, the first line holds positions 0, 6 and 12.
    for (int i = row; i < count; i += rows) {
      // Pads the previous cell only when another follows, so the last name on a line gets no
      // trailing spaces.
      if (i > row)
        line.resize(line.size() + nameWidth - std::string(boxes.names[i - rows]).size() + 2, ' ');
      const std::string index = std::to_string(boxes.firstIndex + i);
      line += std::string(static_cast<std::size_t>(indexWidth) - index.size(), ' ') + index + " " +
              boxes.names[i];
    }
    table << line << "\n";
  }
  return table.str();
}

}  // namespace varnex::cli
