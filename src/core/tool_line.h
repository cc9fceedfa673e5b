// ToolLine: a record line in one of the tools' forms, of either job (detail/output_layout.cpp,
// taxil/taxil_body.cpp), composed item by item over a LineComposer. CSV: the items joined by
// commas, CR LF. JSON Lines: each item after its key (the opening brace or a comma, the column
// name as a JSON string, its colon and a string's opening quote: JsonKey, core/tool_forms.h), a
// string's closing quote after it, the closing brace, LF. The items are texts that need no
// quoting nor escaping (PutsPlainText, core/tool_forms.h).
#pragma once

#include <cstring>
#include <string_view>

#include "core/always_inline.h"
#include "core/field_text.h"
#include "core/text_writer.h"
#include "core/tool_forms.h"

namespace varnex {

// A key goes into the line in one fixed move of 16 bytes, or of kJsonKeyMove for a column whose
// key can be longer: it stores up to kJsonKeyMove bytes past its end, within the room of its text
// and the slack of a line. A key is at most kJsonKeyMove characters: JsonKeyLength.
inline constexpr std::size_t JsonKeyLength(std::string_view column) {
  return column.size() + 5;  // "{" or ",", the name in quotes, ":" and a string's quote
}
inline constexpr std::size_t kJsonKeyMove = 32;
static_assert(FieldText::kCapacity >= kJsonKeyMove && TextWriter::kLineSlack >= kJsonKeyMove);

// Whether the key of every column of a record layout goes into a line in one move.
template <class Layout>
constexpr bool KeysFitOneMove(const Layout& layout) {
  for (const auto& rule : layout) {
    if (JsonKeyLength(rule.column) > kJsonKeyMove)
      return false;
  }
  return true;
}

template <ToolForm kForm>
class ToolLine {
  static_assert(kForm == ToolForm::Csv || kForm == ToolForm::JsonLines);

 public:
  explicit ToolLine(LineComposer& line) : line_(line) {}

  // An item: the text before its value in JSON Lines (its key, which CSV does not read) and the
  // longest such text its column can have (a constant where the caller knows the column: it
  // chooses the move), whether its value is a JSON string, and put(at), which puts the value at
  // `at` and returns its end.
  template <class Put>
  VARNEX_ALWAYS_INLINE void Item(const FieldText& key, std::size_t longestKey, bool string,
                                 Put put) {
    if constexpr (kForm == ToolForm::Csv) {
      // Each item with a comma after it; End takes back the last one.
      line_.Plain(put);
      line_.Char(',');
    } else {
      line_.Plain([&key, longestKey](char* at) VARNEX_ALWAYS_INLINE {
        if (longestKey <= 16)
          std::memcpy(at, key.data(), 16);
        else
          std::memcpy(at, key.data(), kJsonKeyMove);
        return at + key.size();
      });
      line_.Plain(put);
      if (string)
        line_.Char('"');
    }
  }
  // The end of the line with its line break; a JSON line of no item is "{}".
  VARNEX_ALWAYS_INLINE char* End() {
    // An item puts one character at least: its comma, or its key's brace or comma.
    const bool none = line_.at() == line_.base();
    if constexpr (kForm == ToolForm::Csv) {
      if (!none)
        line_.TakeBack();
      return line_.Break(LineBreak::CrLf);
    } else {
      if (none)
        line_.Char('{');
      line_.Char('}');
      return line_.Break(LineBreak::Lf);
    }
  }

 private:
  LineComposer& line_;
};

}  // namespace varnex
