#include "core/tool_forms.h"

#include <cctype>

#include "core/text_writer.h"

namespace varnex {

const char* OutputFileEnding(ToolForm form) {
  switch (form) {
    case ToolForm::Csv:
      return ".csv";
    case ToolForm::JsonLines:
      return ".jsonl";
    case ToolForm::None:
      break;
  }
  return ".txt";
}

const char* ToolFormName(ToolForm form) {
  switch (form) {
    case ToolForm::Csv:
      return "csv";
    case ToolForm::JsonLines:
      return "jsonl";
    case ToolForm::None:
      break;
  }
  return "";
}

std::optional<ToolForm> ToolFormNamed(std::string_view name) {
  std::string lower(name);
  // tolower is undefined for negative values other than EOF, hence the step through unsigned char.
  for (char& c : lower)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // A new form must join this list too, or its name is never found.
  for (const ToolForm form : {ToolForm::Csv, ToolForm::JsonLines}) {
    if (lower == ToolFormName(form))
      return form;
  }
  return std::nullopt;
}

std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos)
    return std::string(text);
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"')
      quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string JsonString(std::string_view text) {
  constexpr char kHex[] = "0123456789abcdef";
  std::string json = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        json += "\\\"";
        continue;
      case '\\':
        json += "\\\\";
        continue;
      case '\n':
        json += "\\n";
        continue;
      case '\r':
        json += "\\r";
        continue;
      case '\t':
        json += "\\t";
        continue;
      default:
        break;
    }
    if (byte < 0x20 || byte >= 0x80) {
      json += "\\u00";
      json += kHex[byte >> 4];
      json += kHex[byte & 15];
    } else {
      json += c;
    }
  }
  return json + "\"";
}

void WriteCsvHeaderRow(TextWriter& out, std::span<const char* const> names) {
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (k > 0)
      PrintItem(out, ",", Ending::Nothing);
    PrintItem(out, CsvField(names[k]), Ending::Nothing);
  }
  PrintItem(out, "", Ending::EndOfLine);
}

std::string JsonKey(std::string_view column, bool first, bool stringValue) {
  // Appended piece by piece: a literal put before a string made here is an overlapping copy to
  // GCC 12's -Wrestrict at -O3, which it is not.
  std::string key(1, first ? '{' : ',');
  key += JsonString(column);
  key += ':';
  if (stringValue)
    key += '"';
  return key;
}

std::optional<std::string> IsoDate(std::int64_t year, std::int64_t month, std::int64_t day) {
  constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must be in range before it indexes kMonthDays below.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1)
    return std::nullopt;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // February 2000 allows 28 + 1 days, since 2000 divides by 400; February 1900 allows 28.
  if (day > kMonthDays[month - 1] + (month == 2 && leap ? 1 : 0))
    return std::nullopt;
  std::string text = "0000-00-00";
  // Fills digits leftwards from just before `end`, leaving the template's zeros as padding: put(7,
  // 3) writes index 6 only.
  const auto put = [&text](std::size_t end, std::int64_t value) {
    for (std::size_t at = end; value > 0; value /= 10)
      text[--at] = static_cast<char>('0' + value % 10);
  };
  put(4, year);
  put(7, month);
  put(10, day);
  return text;
}

}  // namespace varnex
