// window-driver: drives the real varnex.exe from outside, as a user would, through its controls'
// messages: it starts the program, types into its boxes, clicks its buttons, answers its message
// boxes and prints what they said, and takes pictures of its windows from the screen. Each
// control is found by its name in the window design (src/win/control_ids.h).
//
//   window-driver convert VARNEX_EXE INPUT
//       opens INPUT as the first argument, Extract Data, Proceed; prints every message box as
//       "TITLE: TEXT" and the output location line; exits 0 when the summary was shown
//   window-driver screenshots VARNEX_EXE FOLDER DETAIL TAXIL REPORT
//       the pictures of the README (FOLDER/windows-*.bmp) after an extraction of DETAIL and a
//       TAXIL report of TAXIL into REPORT

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "win/control_ids.h"
#include "win/win_text.h"

namespace {

using varnex::win::ControlIdOf;
using varnex::win::Utf8;
using varnex::win::Wide;

DWORD process = 0;

struct Found {
  std::wstring windowClass;
  HWND hwnd = nullptr;
};

// The visible top-level window of the program with that class ("#32770" for a message box).
HWND TopWindow(const wchar_t* windowClass) {
  Found found{windowClass};
  ::EnumWindows(
      [](HWND hwnd, LPARAM data) -> BOOL {
        auto* found = reinterpret_cast<Found*>(data);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(hwnd, &owner);
        wchar_t name[64] = {};
        ::GetClassNameW(hwnd, name, 64);
        if (owner == process && ::IsWindowVisible(hwnd) && found->windowClass == name) {
          found->hwnd = hwnd;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found.hwnd;
}

HWND WaitFor(const wchar_t* windowClass, int seconds = 60) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (const HWND hwnd = TopWindow(windowClass))
      return hwnd;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return nullptr;
}

struct Search {
  int id;
  HWND hwnd = nullptr;
};

HWND ControlOf(HWND window, const char* name) {
  Search search{ControlIdOf(name)};
  ::EnumChildWindows(
      window,
      [](HWND hwnd, LPARAM data) -> BOOL {
        auto* search = reinterpret_cast<Search*>(data);
        if (::GetDlgCtrlID(hwnd) == search->id) {
          search->hwnd = hwnd;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  if (search.hwnd == nullptr)
    std::fprintf(stderr, "window-driver: no control %s\n", name);
  return search.hwnd;
}

std::wstring TextOf(HWND hwnd) {
  std::vector<wchar_t> text(32768, L'\0');
  ::SendMessageTimeoutW(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                        SMTO_ABORTIFHUNG, 5000, nullptr);
  return text.data();
}

void Type(HWND window, const char* box, const std::wstring& text) {
  ::SendMessageTimeoutW(ControlOf(window, box), WM_SETTEXT, 0,
                        reinterpret_cast<LPARAM>(text.c_str()), SMTO_ABORTIFHUNG, 5000, nullptr);
}

// A click that returns at once: the program may answer it with a message box.
void Click(HWND window, const char* button) {
  ::PostMessageW(ControlOf(window, button), BM_CLICK, 0, 0);
}

void Settle() {
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
}

// Waits until the control is enabled: the command that enables it has ended.
bool WaitEnabled(HWND control, int seconds = 60) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (::IsWindowEnabled(control))
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// The window drawn whole again, so that no picture of a closed message box stays on it.
void Redraw(HWND window) {
  ::RedrawWindow(window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Settle();
}

// The message box's text and title as one line; then it is answered with OK.
std::string Answer(HWND box) {
  const std::string line = Utf8(TextOf(box)) + ": " + Utf8(TextOf(::GetDlgItem(box, 0xFFFF)));
  ::PostMessageW(box, WM_COMMAND, IDOK, 0);
  for (int i = 0; i < 100 && ::IsWindow(box) && ::IsWindowVisible(box); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return line;
}

// The screen under `area` as a 24-bit BMP file.
bool Capture(RECT area, const std::wstring& path) {
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  const HDC screen = ::GetDC(nullptr);
  const HDC memory = ::CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  const HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HGDIOBJ old = ::SelectObject(memory, bitmap);
  ::BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
  ::GdiFlush();
  const DWORD rowBytes = static_cast<DWORD>((width * 3 + 3) & ~3);
  const DWORD imageBytes = rowBytes * static_cast<DWORD>(height);
  BITMAPFILEHEADER head{};
  head.bfType = 0x4D42;
  head.bfOffBits = sizeof(head) + sizeof(info.bmiHeader);
  head.bfSize = head.bfOffBits + imageBytes;
  bool written = false;
  if (FILE* file = _wfopen(path.c_str(), L"wb")) {
    written = std::fwrite(&head, sizeof(head), 1, file) == 1 &&
              std::fwrite(&info.bmiHeader, sizeof(info.bmiHeader), 1, file) == 1 &&
              std::fwrite(bits, imageBytes, 1, file) == 1;
    written = std::fclose(file) == 0 && written;
  }
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  std::fprintf(stderr, "%s %s\n", written ? "wrote" : "could not write", Utf8(path).c_str());
  return written;
}

RECT AreaOf(std::initializer_list<HWND> windows) {
  RECT area{};
  bool first = true;
  for (const HWND hwnd : windows) {
    RECT rect{};
    ::GetWindowRect(hwnd, &rect);
    if (first)
      area = rect;
    else
      ::UnionRect(&area, &area, &rect);
    first = false;
  }
  return area;
}

bool Start(const std::wstring& program, const std::wstring& argument, PROCESS_INFORMATION& run) {
  std::wstring line = L"\"" + program + L"\"";
  if (!argument.empty())
    line += L" \"" + argument + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  if (!::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &run)) {
    std::fprintf(stderr, "window-driver: cannot start %s\n", Utf8(program).c_str());
    return false;
  }
  process = run.dwProcessId;
  ::WaitForInputIdle(run.hProcess, 30000);
  return true;
}

int End(HWND window, PROCESS_INFORMATION& run) {
  ::PostMessageW(window, WM_CLOSE, 0, 0);
  if (::WaitForSingleObject(run.hProcess, 30000) != WAIT_OBJECT_0) {
    std::fprintf(stderr, "window-driver: varnex.exe did not end\n");
    ::TerminateProcess(run.hProcess, 1);
    return 1;
  }
  DWORD status = 1;
  ::GetExitCodeProcess(run.hProcess, &status);
  ::CloseHandle(run.hThread);
  ::CloseHandle(run.hProcess);
  return static_cast<int>(status);
}

int Convert(const std::wstring& program, const std::wstring& input) {
  PROCESS_INFORMATION run{};
  if (!Start(program, input, run))
    return 1;
  const HWND window = WaitFor(L"VarnexFrmBill");
  if (window == nullptr)
    return 1;
  Click(window, "cmdGO");
  bool done = false;
  for (int round = 0; round < 10 && !done; ++round) {
    HWND box = nullptr;
    HWND dialog = nullptr;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end && box == nullptr && dialog == nullptr) {
      box = TopWindow(L"#32770");
      dialog = TopWindow(L"VarnexFrmInfo");
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (box != nullptr) {
      const std::string line = Answer(box);
      std::printf("%s\n", line.c_str());
      done = line.rfind("Data Extraction Completed: ", 0) == 0;
    } else if (dialog != nullptr) {
      Click(dialog, "Command1");
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    } else {
      break;
    }
  }
  std::printf("%s\n", Utf8(TextOf(ControlOf(window, "lbldir"))).c_str());
  const int status = End(window, run);
  return done && status == 0 ? 0 : 1;
}

int Screenshots(const std::wstring& program, const std::wstring& folder, const std::wstring& detail,
                const std::wstring& taxil, const std::wstring& report) {
  PROCESS_INFORMATION run{};
  if (!Start(program, L"", run))
    return 1;
  const HWND window = WaitFor(L"VarnexFrmBill");
  if (window == nullptr)
    return 1;
  bool saved = true;
  const HWND tabs = ControlOf(window, "SSTab1");
  auto tab = [&](int page) {
    ::SendMessageW(tabs, 0x1330 /* TCM_SETCURFOCUS */, static_cast<WPARAM>(page), 0);
    Settle();
  };

  Type(window, "txtIPF", detail);
  Click(window, "cmdGO");
  const HWND dialog = WaitFor(L"VarnexFrmInfo");
  if (dialog == nullptr)
    return 1;
  Settle();
  saved = Capture(AreaOf({dialog}), folder + L"\\windows-basic-information.bmp") && saved;
  Click(dialog, "Command1");
  HWND box = WaitFor(L"#32770");
  if (box == nullptr)
    return 1;
  Settle();
  saved = Capture(AreaOf({window, box}), folder + L"\\windows-detail-billing.bmp") && saved;
  std::printf("%s\n", Answer(box).c_str());

  tab(1);
  Type(window, "txtIPF1", detail);  // a detail-billing file: the TAXIL run's critical message
  Type(window, "txtOPF1", report);
  Click(window, "cmdGO1");
  box = WaitFor(L"#32770");
  if (box == nullptr)
    return 1;
  Settle();
  saved = Capture(AreaOf({window, box}), folder + L"\\windows-message.bmp") && saved;
  std::printf("%s\n", Answer(box).c_str());
  Type(window, "txtIPF1", taxil);
  Click(window, "cmdGO1");
  box = WaitFor(L"#32770");
  if (box == nullptr)
    return 1;
  std::printf("%s\n", Answer(box).c_str());
  if (!WaitEnabled(ControlOf(window, "cmdVRF1")))
    return 1;
  Redraw(window);
  saved = Capture(AreaOf({window}), folder + L"\\windows-taxil-report.bmp") && saved;

  tab(2);
  Redraw(window);
  saved = Capture(AreaOf({window}), folder + L"\\windows-about.bmp") && saved;
  return End(window, run) == 0 && saved ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring command = argc > 1 ? argv[1] : L"";
  if (command == L"convert" && argc == 4)
    return Convert(argv[2], argv[3]);
  if (command == L"screenshots" && argc == 7)
    return Screenshots(argv[2], argv[3], argv[4], argv[5], argv[6]);
  std::fprintf(stderr,
               "usage: window-driver convert VARNEX_EXE INPUT\n"
               "       window-driver screenshots VARNEX_EXE FOLDER DETAIL TAXIL REPORT\n");
  return 2;
}
