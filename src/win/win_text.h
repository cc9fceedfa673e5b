// Texts between the program (UTF-8, as the core keeps its paths and captions on Windows) and
// the system's UTF-16 interfaces, and the texts of windows.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace varnex::win {

std::wstring Wide(std::string_view text);
std::string Utf8(std::wstring_view text);

// The text of a window (a control's caption or an edit box's contents).
std::wstring WindowText(HWND window);
// Sets the text of a window when it differs, so that a box keeps its caret and selection.
void SetWindowTextIfChanged(HWND window, const std::wstring& text);

// `path` made absolute for the current folder (GetFullPathNameW); as it is when it names nothing.
std::wstring FullPathOf(const std::wstring& path);

// `argument` as one argument of a command line, quoted as CommandLineToArgvW reads it back.
std::wstring QuotedArgument(const std::wstring& argument);

}  // namespace varnex::win
