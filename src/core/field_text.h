// FieldText: the text of one decoded call record field, held in place. Every field of a call
// record is short (18 characters at most for sound data, a few more for damaged dates), so the
// decoder overwrites a fixed buffer instead of growing a string, millions of times a run.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

namespace varnex {

// Copies a short run of characters (a field, a delimiter) with a few fixed-size moves instead
// of a library call: two overlapping moves of the largest size that fits.
inline void CopyShort(char* to, const char* from, std::size_t size) {
  if (size >= 8) {
    std::size_t i = 0;
    for (; i + 8 < size; i += 8)
      std::memcpy(to + i, from + i, 8);
    std::memcpy(to + size - 8, from + size - 8, 8);
  } else if (size >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + size - 4, from + size - 4, 4);
  } else if (size > 0) {
    to[0] = from[0];
    to[size / 2] = from[size / 2];
    to[size - 1] = from[size - 1];
  }
}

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
    CopyShort(data_, text.data(), size_);
  }
  void assign(const char* text, std::size_t size) { assign(std::string_view(text, size)); }
  void clear() { size_ = 0; }
  // Sets the size (at most kCapacity) and returns the characters to fill in.
  char* Overwrite(std::size_t size) {
    size_ = size < kCapacity ? size : kCapacity;
    return data_;
  }
  // The whole buffer, to be filled before Resize tells how much of it is the text.
  char* Room() { return data_; }
  void Resize(std::size_t size) { size_ = size < kCapacity ? size : kCapacity; }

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

// The text a field was last given and what it was made from, so that a field that stays the
// same from record to record (the call date) is made once.
struct FieldMemo {
  std::array<std::int64_t, 3> key{};
  bool valid = false;
  FieldText text;
};

}  // namespace varnex
