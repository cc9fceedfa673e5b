// The forms of the record lines for tools, beside the window's two (fixed width and delimited):
// CSV (RFC 4180) for a spreadsheet and JSON Lines for a data pipeline. The command line chooses
// them; the window never does. Here are what the forms share between both jobs: the endings of
// their files, their names, the escaping of a text for either and the JSON date. How a record
// line is composed in each form is the job's own (detail/output_layout.cpp, taxil/taxil_body.cpp);
// docs/formats.md, "CSV and JSON Lines", describes the files.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace varnex {

enum class ToolForm {
  None,       // the window's form: fixed width or delimited, by its option buttons
  Csv,        // a header row of the column names, then the fields joined by commas, CR LF
  JsonLines,  // one JSON object per record, keys the column names, LF
};

// The ending of an output file of a run in `form`: ".txt", ".csv" or ".jsonl".
const char* OutputFileEnding(ToolForm form);
// "csv" or "jsonl" (what --format takes and the manifest names), "" for None.
const char* ToolFormName(ToolForm form);
// The form of a name of ToolFormName, in any case; nullopt for any other text.
std::optional<ToolForm> ToolFormNamed(std::string_view name);

// A CSV field: the text as it is, or in double quotes with its quotes doubled when it holds a
// comma, a double quote, CR or LF.
std::string CsvField(std::string_view text);
// A JSON string: the text in double quotes, with '"', '\' and the control bytes 00-1F escaped
// and every byte from 80 up read as the Latin-1 character of its value (\u0080-\u00FF), so the
// line stays ASCII and valid JSON whatever the text holds.
std::string JsonString(std::string_view text);

// Whether a column name is a word of capitals, digits and _: a CSV field and, in quotes, a JSON
// key as it stands.
constexpr bool IsPlainName(std::string_view name) {
  for (const char c : name) {
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
      return false;
  }
  return true;
}
// Whether every row of a record layout has a kind of plain text (IsPlainText, beside the kind)
// and a plain column name: the tools' forms then put its texts and names as they are.
template <class Layout>
constexpr bool PutsPlainText(const Layout& layout) {
  for (const auto& rule : layout) {
    if (!IsPlainText(rule.kind) || !IsPlainName(rule.column))
      return false;
  }
  return true;
}

class TextWriter;

// The CSV header row of a file: the column names as CSV fields joined by commas, then CR LF.
void WriteCsvHeaderRow(TextWriter& out, std::span<const char* const> names);
// The text before the value of a column in a JSON line: "{" before the first column or ","
// before another, the column name as a JSON string and its colon, and a string value's quote.
std::string JsonKey(std::string_view column, bool first, bool stringValue);

// "YYYY-MM-DD", each part zero-padded, when `month` and `day` make a date of the Gregorian
// calendar in `year` (1 to 9999); nullopt otherwise.
std::optional<std::string> IsoDate(std::int64_t year, std::int64_t month, std::int64_t day);

}  // namespace varnex
