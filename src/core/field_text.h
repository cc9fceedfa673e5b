// FieldText: the text of one decoded call record field, held in place. Every field of a call
// record is short (18 characters at most for sound data, a few more for damaged dates), so the
// decoder overwrites a fixed buffer instead of growing a string, millions of times a run.
#pragma once

#include <cstddef>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

#include "core/always_inline.h"

namespace varnex {

class FieldText {
 public:
  static constexpr std::size_t kCapacity = 40;

  FieldText() = default;
  FieldText(std::string_view text) { assign(text); }  // NOLINT: texts convert implicitly
  FieldText(const char* text) { assign(text); }       // NOLINT
  FieldText& operator=(std::string_view text) {
    assign(text);
    return *this;
  }
  FieldText& operator=(const char* text) {
    assign(text);
    return *this;
  }

  // Keeps the first kCapacity characters of `text`.
  void assign(std::string_view text) {
    size_ = text.size() < kCapacity ? text.size() : kCapacity;
    std::memcpy(data_, text.data(), size_);
  }
  void assign(const char* text, std::size_t size) { assign(std::string_view(text, size)); }
  void clear() { size_ = 0; }

  const char* data() const { return data_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::string_view view() const { return {data_, size_}; }
  operator std::string_view() const { return view(); }  // NOLINT
  std::string str() const { return std::string(view()); }

  friend bool operator==(const FieldText& a, const FieldText& b) { return a.view() == b.view(); }
  friend bool operator==(const FieldText& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const FieldText& a, const char* b) { return a.view() == b; }
  friend bool operator==(const FieldText& a, const std::string& b) { return a.view() == b; }
  friend std::ostream& operator<<(std::ostream& out, const FieldText& text) {
    return out << text.view();
  }

 private:
  char data_[kCapacity] = {};
  std::size_t size_ = 0;
};

// Puts `text` at `at` and returns its end. A text of up to kPutTextMove characters goes in one
// fixed move of that many bytes, so PutText stores up to kPutTextMove bytes past the end it
// returns: a caller keeps that much room after it (a line's slack, or the write-past of a field).
inline constexpr std::size_t kPutTextMove = 16;
static_assert(FieldText::kCapacity >= kPutTextMove, "the move reads within the text's data");
VARNEX_ALWAYS_INLINE inline char* PutText(char* at, const FieldText& text) {
  if (text.size() <= kPutTextMove)
    std::memcpy(at, text.data(), kPutTextMove);
  else
    std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

}  // namespace varnex
