// The file-open dialog Dlg of the two "Browse" buttons: GetOpenFileNameW with the design's
// filter list, which tells a cancel apart from a pick.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace varnex::win {

// A "description| pattern| ..." list in the dialog's form: each description and pattern ended
// by a NUL, the list by another.
std::wstring DialogFilterOf(std::string_view filterList);

// Asks for one existing file; nothing when the user cancelled or the dialog failed. `startPath`
// is the box's text: the dialog opens in its folder.
using FilePicker = std::function<std::optional<std::wstring>(
    HWND owner, std::string_view filterList, const std::wstring& startPath)>;

// The system's file-open dialog.
std::optional<std::wstring> PickFileWithDialog(HWND owner, std::string_view filterList,
                                               const std::wstring& startPath);

}  // namespace varnex::win
