/*
 * Turns a design filter list into the form the common dialog wants and asks with it for one
 * existing file, starting in the folder of the text the box already holds.
 */
#include "win/file_pick_win.h"

#include <commdlg.h>

#include <vector>

#include "core/window_design.h"
#include "win/win_text.h"

namespace varnex::win {

std::wstring DialogFilterOf(std::string_view filterList) {
  std::wstring filter;
  for (const design::FilterEntry& entry : design::FilterEntries(filterList)) {
    // The NUL is added as a character; as a string literal it would count as empty and add
    // nothing.
    filter += Wide(entry.description) + L'\0';
    filter += Wide(entry.pattern) + L'\0';
  }
  return filter + L'\0';
}

std::optional<std::wstring> PickFileWithDialog(HWND owner, std::string_view filterList,
                                               const std::wstring& startPath) {
  const std::wstring filter = DialogFilterOf(filterList);
  // Room for the longest path the system takes.
  std::vector<wchar_t> picked(32768, L'\0');
  std::wstring folder;
  if (!startPath.empty()) {
    // C:\in\a.csv opens in C:\in\, while a bare a.csv passes no initial folder.
    const std::size_t cut = startPath.find_last_of(L"\\/");
    if (cut != std::wstring::npos)
      folder = startPath.substr(0, cut + 1);
  }
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = picked.data();
  dialog.nMaxFile = static_cast<DWORD>(picked.size());
  dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  dialog.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
                 OFN_NOCHANGEDIR | OFN_ENABLESIZING;
  if (!::GetOpenFileNameW(&dialog))
    return std::nullopt;  // cancelled (CommDlgExtendedError 0) or failed: the box keeps its text
  // Built from the pointer, so it ends at the first NUL instead of holding all 32768 characters.
  return std::wstring(picked.data());
}

}  // namespace varnex::win
