// The record layouts against the tables of docs/formats.md, the description users and the
// programs reading our files go by: every field's bytes, its hex digits, its field number, its
// column name and the kind of text it is written as. A field added or moved in one place and not
// the other fails here.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/call_record_layout.h"
#include "core/taxil_record_layout.h"

namespace varnex {
namespace {

std::string Trimmed(std::string text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos)
    return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The cells of the rows of the first table after `heading` in docs/formats.md, past its head.
std::vector<std::vector<std::string>> TableAfter(const std::string& heading) {
  std::ifstream file(std::string(VARNEX_SOURCE_DIR) + "/docs/formats.md");
  std::string line;
  while (std::getline(file, line) && line != heading) {
  }
  std::vector<std::vector<std::string>> rows;
  bool inTable = false;
  while (std::getline(file, line)) {
    if (line.rfind("|", 0) != 0) {
      if (inTable)
        break;
      continue;
    }
    inTable = true;
    if (line.rfind("|---", 0) == 0)
      continue;
    std::vector<std::string> cells;
    std::stringstream parts(line.substr(1));
    std::string cell;
    while (std::getline(parts, cell, '|'))
      cells.push_back(Trimmed(cell));
    rows.push_back(cells);
  }
  if (!rows.empty())
    rows.erase(rows.begin());  // the head
  return rows;
}

// "3, 2" to {3, 2}; "7-10" to {7, 10}.
std::pair<int, int> TwoNumbers(const std::string& cell) {
  const std::size_t split = cell.find_first_of(",-");
  return {std::stoi(cell.substr(0, split)), std::stoi(cell.substr(split + 1))};
}

std::string ColumnOfCell(const std::string& cell) {
  return cell.size() > 2 && cell.front() == '`' ? cell.substr(1, cell.size() - 2) : cell;
}

// The words of the "Text written" cell that tell each kind of field.
const char* WordsOfKind(FieldKind kind) {
  switch (kind) {
    case FieldKind::Code:
      return "the two digits as they are";
    case FieldKind::Number:
      return "hex number, decimal";
    case FieldKind::Date:
      return "call date";
    case FieldKind::Time:
      return "`hh:mm:ss`";
    case FieldKind::DigitString:
      return "filler rule";
    case FieldKind::Pair:
      return "\"-\"";
  }
  return "";
}

TEST(RecordLayout, CallRecordIsTheTableOfTheFormats) {
  const auto rows = TableAfter("## Call record");
  ASSERT_EQ(rows.size(), kCallRecordLayout.size());
  for (std::size_t row = 0; row < rows.size(); ++row) {
    const std::vector<std::string>& cells = rows[row];
    const CallField& rule = kCallRecordLayout[row];
    ASSERT_EQ(cells.size(), 5u) << row;
    EXPECT_EQ(TwoNumbers(cells[0]), std::make_pair(rule.offset, rule.length)) << rule.column;
    EXPECT_EQ(TwoNumbers(cells[1]),
              std::make_pair(2 * rule.offset + 1, 2 * (rule.offset + rule.length)))
        << rule.column;
    EXPECT_EQ(std::stoi(cells[2]), rule.field) << rule.column;
    EXPECT_EQ(ColumnOfCell(cells[3]), rule.column);
    EXPECT_NE(cells[4].find(WordsOfKind(rule.kind)), std::string::npos)
        << rule.column << ": " << cells[4];
  }
  // The trunk swap: each of the two fields lies where the other does.
  const CallField& calling = CallFieldRule(kCallingNumberField);
  const CallField& trunk = CallFieldRule(kIncomingTrunkField);
  EXPECT_EQ(calling.swappedOffset, trunk.offset);
  EXPECT_EQ(trunk.swappedOffset, calling.offset);
}

TEST(RecordLayout, TaxilRecordIsTheTableOfTheFormats) {
  // The named columns; an unnamed row goes on with the column above it, "-" is unused.
  struct Column {
    std::string name;
    int offset;
    int length;
  };
  std::vector<Column> columns;
  for (const std::vector<std::string>& cells : TableAfter("## TAXIL record")) {
    ASSERT_EQ(cells.size(), 4u);
    const auto [offset, length] = TwoNumbers(cells[0]);
    const std::string name = ColumnOfCell(cells[2]);
    if (name == "-")
      continue;
    if (name.empty()) {
      ASSERT_FALSE(columns.empty());
      EXPECT_EQ(columns.back().offset + columns.back().length, offset);
      columns.back().length += length;
      continue;
    }
    columns.push_back({name, offset, length});
  }
  ASSERT_EQ(columns.size(), kTaxilRecordLayout.size());
  for (std::size_t k = 0; k < columns.size(); ++k) {
    const TaxilColumnRule& rule = kTaxilRecordLayout[k];
    EXPECT_EQ(columns[k].name, rule.column);
    EXPECT_EQ(columns[k].offset, rule.offset) << rule.column;
    EXPECT_EQ(columns[k].length, rule.length) << rule.column;
    EXPECT_LE(rule.offset + rule.length, kTaxilRecordSize) << rule.column;
  }
}

}  // namespace
}  // namespace varnex
