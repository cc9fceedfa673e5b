// The pieces the CSV and JSON Lines forms share: the quoting of a CSV field, the escaping of a
// JSON string, the JSON date, the names of the forms and the endings of their files.
#include "core/tool_forms.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace varnex {
namespace {

TEST(ToolForms, CsvFieldIsQuotedOnlyWhereNeeded) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"2005-5-1", "2005-5-1"},
      {"09:30:05", "09:30:05"},
      {"a b;c\t", "a b;c\t"},  // spaces, semicolons and tabs need no quotes
      {"a,b", "\"a,b\""},
      {",", "\",\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"\"", "\"\"\"\""},
      {"line\nbreak", "\"line\nbreak\""},
      {"cr\r", "\"cr\r\""},
      {"\r\n", "\"\r\n\""},
  };
  for (const auto& [text, field] : cases)
    EXPECT_EQ(CsvField(text), field) << text;
}

TEST(ToolForms, JsonStringEscapesWhatJsonMust) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", R"("")"},
      {"DATE", R"("DATE")"},
      {"01-02", R"("01-02")"},
      {"a\"b", R"("a\"b")"},
      {"back\\slash", R"("back\\slash")"},
      {"\n\r\t", R"("\n\r\t")"},
      {std::string("\0\x01\x1F", 3), R"("\u0000\u0001\u001f")"},
      {"\x7F", "\"\x7F\""},
      {"/", R"("/")"},
      {"\xE9\xFF\x80", R"("\u00e9\u00ff\u0080")"},  // bytes from 80 up read as Latin-1
  };
  for (const auto& [text, json] : cases) {
    EXPECT_EQ(JsonString(text), json) << json;
    // A JSON parser reads it back: every byte as the character of its value.
    const nlohmann::json parsed = nlohmann::json::parse(json);
    std::string back;
    for (const unsigned char byte : text) {
      if (byte < 0x80) {
        back += static_cast<char>(byte);
      } else {
        back += static_cast<char>(0xC0 | byte >> 6);  // U+0080-U+00FF in UTF-8
        back += static_cast<char>(0x80 | (byte & 0x3F));
      }
    }
    EXPECT_EQ(parsed.get<std::string>(), back) << json;
  }
}

TEST(ToolForms, IsoDateOfTheDatesOfTheCalendarOnly) {
  struct Case {
    std::int64_t year, month, day;
    std::optional<std::string> iso;
  };
  const std::vector<Case> cases = {
      {2005, 3, 7, "2005-03-07"},  {2005, 12, 31, "2005-12-31"}, {1999, 1, 1, "1999-01-01"},
      {2004, 2, 29, "2004-02-29"}, {2000, 2, 29, "2000-02-29"},  {2005, 2, 29, std::nullopt},
      {1900, 2, 29, std::nullopt}, {2005, 2, 28, "2005-02-28"},  {2005, 4, 31, std::nullopt},
      {2005, 4, 30, "2005-04-30"}, {2005, 1, 0, std::nullopt},   {2005, 13, 32, std::nullopt},
      {2005, 0, 1, std::nullopt},  {2005, 1, 32, std::nullopt},  {2005, 1, -1, std::nullopt},
      {7, 7, 7, "0007-07-07"},     {0, 1, 1, std::nullopt},      {10000, 1, 1, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsoDate(c.year, c.month, c.day), c.iso) << c.year << "-" << c.month << "-" << c.day;
  }
}

TEST(ToolForms, NamesAndFileEndings) {
  EXPECT_EQ(ToolFormNamed("csv"), ToolForm::Csv);
  EXPECT_EQ(ToolFormNamed("CSV"), ToolForm::Csv);
  EXPECT_EQ(ToolFormNamed("JsonL"), ToolForm::JsonLines);
  for (const char* other : {"", "json", "txt", "csv ", "ndjson"})
    EXPECT_EQ(ToolFormNamed(other), std::nullopt) << other;
  EXPECT_STREQ(OutputFileEnding(ToolForm::None), ".txt");
  EXPECT_STREQ(OutputFileEnding(ToolForm::Csv), ".csv");
  EXPECT_STREQ(OutputFileEnding(ToolForm::JsonLines), ".jsonl");
}

}  // namespace
}  // namespace varnex
