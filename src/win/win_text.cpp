/*
 * Converts text between UTF-8 and UTF-16 through the port layer's path functions, exchanges text
 * with windows, and prepares paths and arguments for command lines.
 */
#include "win/win_text.h"

#include <filesystem>
#include <vector>

#include "port/file.h"

namespace varnex::win {

// The platform layer's conversions of its paths serve every other text too.
std::wstring Wide(std::string_view text) {
  return port::PathOf(std::string(text)).native();
}

std::string Utf8(std::wstring_view text) {
  return port::TextOf(std::filesystem::path(std::wstring(text)));
}

std::wstring WindowText(HWND window) {
  const int length = ::GetWindowTextLengthW(window);
  std::vector<wchar_t> text(static_cast<std::size_t>(length) + 1, L'\0');
  const int got = ::GetWindowTextW(window, text.data(), length + 1);
  // GetWindowTextLengthW may overstate the length, so the count actually copied sets the size.
  return std::wstring(text.data(), static_cast<std::size_t>(got > 0 ? got : 0));
}

void SetWindowTextIfChanged(HWND window, const std::wstring& text) {
  if (WindowText(window) != text)
    ::SetWindowTextW(window, text.c_str());
}

std::wstring FullPathOf(const std::wstring& path) {
  const DWORD length = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (length == 0)
    return path;
  std::wstring absolute(length, L'\0');
  const DWORD written = ::GetFullPathNameW(path.c_str(), length, absolute.data(), nullptr);
  // The sizing call counted the terminating null, the second call does not: for C:\a, 5 then 4.
  absolute.resize(written);
  return absolute;
}

std::wstring QuotedArgument(const std::wstring& argument) {
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      // Held back, because what follows the run decides whether it is doubled.
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled, and the quote escaped.
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, L'\\');  // before the closing quote
  quoted += L'"';
  return quoted;
}

}  // namespace varnex::win
