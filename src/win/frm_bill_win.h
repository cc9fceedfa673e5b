// frmBill on Windows: the main window and the Basic Information dialog in plain Win32, a view of
// RunState's WindowValues as the Qt window is. Every control is created from the window design
// (core/window_design.h) and placed at its design place scaled to the monitor's DPI, its texts in
// the system's message font at the height where every caption fits (win/caption_fit.h); user edits
// write into the window values and call the core's change handlers; a click of an option button
// selects it through the core's enabling rules; a command button runs its core command. After
// every command, and when the run asks for a repaint (paced by RepaintPacer), the window shows
// the window values again and is redrawn at once.
//
// For the desktop it adds: a file given as the first argument or dropped on the window lands in
// the right tab's input box (a dropped folder is not taken); Alt+letter mnemonics, Ctrl+O browses
// on the current tab, Ctrl+Q and Ctrl+W close (also from the Basic Information dialog); texts cut
// by their control show whole as a tooltip; after an extraction the output location line opens
// its folder in Explorer. The window owns the one RunState of the program, its UI port and the
// clock.
#pragma once

#include <windows.h>

#include <shellapi.h>

#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/clock.h"
#include "core/run_state.h"
#include "core/window_design.h"
#include "win/file_pick_win.h"
#include "win/win_ui_port.h"

namespace varnex::win {

// The pages of the tab control SSTab1.
inline constexpr int kDetailTab = 0;
inline constexpr int kTaxilTab = 1;
inline constexpr int kAboutTab = 2;

// The system's message font at `dpi` (SystemParametersInfoForDpi).
LOGFONTW SystemMessageFont(int dpi);

class FrmBill {
 public:
  // Builds the window (not shown yet) and runs its load step.
  FrmBill();
  ~FrmBill();
  FrmBill(const FrmBill&) = delete;
  FrmBill& operator=(const FrmBill&) = delete;

  HWND hwnd() const { return hwnd_; }
  HWND basicInfoWindow() const { return info_; }
  HWND tabControl() const { return tabs_; }
  // The control of the design named `name`, on the main window or the dialog; nullptr if none.
  HWND Control(std::string_view name) const;
  RunState& state() { return state_; }
  WinUiPort& port() { return port_; }
  // The DPI the window is drawn for.
  int dpi() const { return dpi_; }

  // The file-open dialog of both "Browse" buttons; replaceable for tests.
  FilePicker filePicker = &PickFileWithDialog;
  // The message font at a DPI, which the window's texts take at the height where the design's
  // captions fit (win/caption_fit.h); read again when the DPI or the system's fonts change
  // (WM_SETTINGCHANGE). Replaceable for tests.
  std::function<LOGFONTW(int dpi)> messageFont = &SystemMessageFont;

  // Centres the window on its monitor and shows it.
  void Show();
  // The window values on the controls.
  void ShowValues();
  // Shows the window values and paints the whole window at once, without taking any input.
  void RepaintNow();
  // The Basic Information dialog, as the UI port is asked for it.
  void OpenBasicInfo();
  void RaiseBasicInfo();
  void CloseBasicInfo();

  // A file named as the first argument or dropped on the window: its path, made absolute, goes
  // into the input box of the tab its label belongs to, and that tab is shown. Nothing runs.
  void OpenFile(const std::wstring& path);
  // Shows page `index` of the tab control, as a click on its tab does.
  void SelectTab(int index);
  int currentTab() const;

  // The keyboard of both windows before it reaches a control: the shortcuts, then Tab, the
  // arrow keys, Escape and the mnemonics. True when `message` was taken.
  bool PreTranslate(MSG& message);
  // What the tooltip of `control` shows: its whole text while the control cuts it, and its note.
  std::wstring ToolTipOf(HWND control) const;

 private:
  struct Built {
    const design::Control* design;
    HWND hwnd;
  };

  static LRESULT CALLBACK MainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK PageProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK InfoProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK RecordsKeyProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR id, DWORD_PTR self);
  LRESULT OnMain(UINT message, WPARAM wParam, LPARAM lParam);
  // What the pages and the dialog hand to the window; false when the message is not the window's.
  bool OnChild(HWND parent, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

  void CreateWindows();
  void CreateControls(design::Page page, HWND parent);
  HWND CreateControl(const design::Control& control, HWND parent, int id);
  void CreateToolTips();
  void CreateFonts();
  void LayOut();
  void LayOutStatusRow();
  int Scale(int pixels) const;
  RECT ScaledPlace(const design::Control& control) const;
  HFONT FontOf(design::Look look) const;
  const Built* BuiltOf(HWND control) const;

  void OnCommand(const Built& control, int code);
  void OnEdited(const Built& control);
  void OnDropFiles(HDROP drop);
  void OnDpiChanged(int dpi, const RECT& suggested);
  void OnFontsChanged();
  LRESULT OnCtlColor(HDC dc, HWND control);
  void DrawPicture(const DRAWITEMSTRUCT& item) const;

  // Runs one command of the core, then shows what it left.
  template <typename Command>
  void Run(Command command);
  void Proceed();
  void GenerateReport();
  void Browse(design::Page page);
  void EndNow();
  // The delimiter box's text, which a pick from its list by the program does not announce.
  void TakeDelimiterText();
  // The output location line links to the folder of the last extraction, or to nothing.
  void LinkOutputFolder(const std::wstring& folder);
  void OpenOutputFolder();
  void SetStatusText(HWND label, const design::Control& control, const std::wstring& text);

  WinUiPort port_;
  SystemClock clock_;
  RunState state_;
  // True while ShowValues puts the window values on the controls: their change notifications
  // are the program's own then, not the user's edits.
  bool showing_ = false;
  // False until the window values were first put on the controls.
  bool shownOnce_ = false;
  int dpi_ = 96;

  HWND hwnd_ = nullptr;
  HWND tabs_ = nullptr;
  std::array<HWND, 3> pages_{};
  HWND info_ = nullptr;
  HWND toolTips_ = nullptr;
  HACCEL mainKeys_ = nullptr;
  HACCEL dialogKeys_ = nullptr;
  HICON bigIcon_ = nullptr;
  HICON smallIcon_ = nullptr;
  HICON picture_ = nullptr;
  std::array<HFONT, 4> fonts_{};

  std::vector<Built> controls_;
  std::map<std::string, HWND, std::less<>> byName_;
  // The caption labels of the frames whose caption has a colour of its own.
  std::map<HWND, HWND> frameCaptions_;
  // The whole texts of the status labels, which show them cut.
  std::map<HWND, std::wstring> wholeTexts_;
  std::map<HWND, std::wstring> notes_;
  // The folder the output location line opens; empty before an extraction.
  std::wstring outputFolder_;
  // The text a tooltip asked for last (the tooltip reads it after the call returns).
  mutable std::wstring toolTipText_;
  MousePointer shownPointer_ = MousePointer::Default;
};

}  // namespace varnex::win
