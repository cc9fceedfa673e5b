/*
 * Builds the main window, its tab pages and the Basic Information dialog from the design's list of
 * controls and ties them to the program's state. Values flow out through ShowValues, which writes
 * state_.window into the controls, and back through OnCommand and OnEdited; showing_ keeps the
 * first from setting off the second. Longer work goes through Run, which marks the port as busy
 * and shows the values when the command returns. Pages, dialog and main window share OnChild for
 * what their controls send. After a change of DPI or system font, CreateFonts must run before
 * LayOut, which hands the new fonts to the controls.
 */
#include "win/frm_bill_win.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "core/outcome.h"
#include "detail/extraction_request.h"
#include "detail/extraction_run.h"
#include "label/file_label.h"
#include "taxil/taxil_report.h"
#include "win/caption_fit.h"
#include "win/control_ids.h"
#include "win/win_text.h"

namespace varnex::win {
namespace {

constexpr const wchar_t* kMainClass = L"VarnexFrmBill";
constexpr const wchar_t* kPageClass = L"VarnexPage";
constexpr const wchar_t* kInfoClass = L"VarnexFrmInfo";
// The icon resource of varnex.rc.
constexpr int kIconResource = 1;

// The shortcuts' commands, beyond the controls' identifiers (control_ids.h).
enum : WORD {
  // OnMain and InfoProc compare these with LOWORD(wParam) before a control is looked up, so none
  // may coincide with an identifier from ControlIdOf, which is 1000 + 100 x page + index.
  kBrowseKey = 40001,
  kCloseKey,
  kNextTabKey,
  kPreviousTabKey,
};

// Without a sizing border or a maximise box the user cannot resize the window; its client area is
// the design's size scaled to the DPI.
constexpr DWORD kMainStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
// Lets the dialog keys descend into child windows. The tab control and the pages carry the same
// style, because Tab would not reach the controls if one level on the way lacked it.
constexpr DWORD kMainExStyle = WS_EX_CONTROLPARENT;
// Basic Information: a fixed single border like the main window's, with its icon in the caption
// (a modal dialog frame would show none). Its box is drawn over the dialog's own background, so
// the dialog does not leave its children out of what it paints.
constexpr DWORD kInfoStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kInfoExStyle = WS_EX_CONTROLPARENT;

HINSTANCE Instance() {
  return ::GetModuleHandleW(nullptr);
}

// Registers the three classes once for the process. They start with DefWindowProcW, since messages
// already arrive during creation; CreateWindows stores the object in GWLP_USERDATA and only then
// puts the real procedure in place.
void RegisterClasses() {
  static bool registered = false;
  if (registered)
    return;
  registered = true;
  INITCOMMONCONTROLSEX controls{sizeof(controls),
                                ICC_TAB_CLASSES | ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  ::InitCommonControlsEx(&controls);
  const HICON icon = ::LoadIconW(Instance(), MAKEINTRESOURCEW(kIconResource));
  WNDCLASSEXW window{};
  window.cbSize = sizeof(window);
  window.hInstance = Instance();
  window.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  // A system colour stands for a class brush as its index plus one; the bare index would select
  // the neighbouring colour.
  window.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window.hIcon = icon;
  window.lpfnWndProc = &::DefWindowProcW;
  for (const wchar_t* name : {kMainClass, kPageClass, kInfoClass}) {
    window.lpszClassName = name;
    ::RegisterClassExW(&window);
  }
}

design::Rgb RgbOf(COLORREF colour) {
  return {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
}

// CreateFontIndirectW quietly substitutes another font for a missing face, so the enumeration is
// the way to learn whether a face is installed. DEFAULT_CHARSET lets a face count whatever
// character set it supports.
bool FaceExists(const wchar_t* face) {
  LOGFONTW wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  ::lstrcpynW(wanted.lfFaceName, face, LF_FACESIZE);
  const HDC screen = ::GetDC(nullptr);
  bool found = false;
  ::EnumFontFamiliesExW(
      screen, &wanted,
      [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) -> int {
        *reinterpret_cast<bool*>(found) = true;
        // One match settles the question, and returning 0 ends the enumeration.
        return 0;
      },
      reinterpret_cast<LPARAM>(&found), 0);
  ::ReleaseDC(nullptr, screen);
  return found;
}

// How wide a text is drawn in `font`.
int TextWidthIn(HFONT font, const std::wstring& text) {
  const HDC dc = ::GetDC(nullptr);
  // The text must be measured with this font selected, as a fresh screen DC holds the system font.
  // The old font goes back before the DC is released.
  const HGDIOBJ old = ::SelectObject(dc, font);
  SIZE size{};
  ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  ::SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
  return size.cx;
}

// How wide a text is drawn in a control's font.
int TextWidth(HWND control, const std::wstring& text) {
  return TextWidthIn(reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0)), text);
}

// The width a control has for its text.
int TextRoom(HWND control, bool edit) {
  RECT client{};
  ::GetClientRect(control, &client);
  int room = client.right - client.left;
  if (edit) {
    const auto margins = static_cast<DWORD>(::SendMessageW(control, EM_GETMARGINS, 0, 0));
    // The message packs the left margin into the low word and the right into the high word. With
    // margins of 3 and 3, a client width of 200 leaves 200 - 8 = 192 pixels.
    room -= LOWORD(margins) + HIWORD(margins) + 2;
  }
  return room;
}

// A text cut at its start with an ellipsis, so that its end fits `room`.
std::wstring CutAtStart(HWND control, const std::wstring& text, int room) {
  // Drops one more character from the start on each pass and measures again, so the first text
  // that fits keeps as much of the end as possible: "abcd" is tried as an ellipsis with "bcd",
  // then "cd", then "d". When even that is too wide, the ellipsis stands alone.
  if (TextWidth(control, text) <= room)
    return text;
  for (std::size_t drop = 1; drop < text.size(); ++drop) {
    const std::wstring shown = L"\u2026" + text.substr(drop);
    if (TextWidth(control, shown) <= room)
      return shown;
  }
  return L"\u2026";
}

bool IsEditKind(design::Kind kind) {
  return kind == design::Kind::Edit || kind == design::Kind::RecordsEdit;
}

UINT CheckOf(CheckState state) {
  return state == CheckState::Checked  ? BST_CHECKED
         : state == CheckState::Greyed ? BST_INDETERMINATE
                                       : BST_UNCHECKED;
}

// Null until CreateWindows has stored the object; the window procedures then leave the message to
// DefWindowProcW.
FrmBill* WindowOf(HWND hwnd) {
  return reinterpret_cast<FrmBill*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

// The folder a file lies in.
std::wstring FolderOf(const std::wstring& path) {
  const std::size_t cut = path.find_last_of(L"\\/");
  if (cut == std::wstring::npos)
    return path;
  // C:\out\a.csv gives C:\out, but C:\a.csv, where the cut is 2, keeps its backslash and gives
  // C:\, because C: alone means the current directory of that drive.
  return path.substr(0, cut == 2 && path[1] == L':' ? cut + 1 : cut);
}

}  // namespace

// Asks for the metrics at the given DPI, so the font's height arrives already scaled and must not
// be scaled again. cbSize has to be set before the call, which otherwise fails and leaves the font
// all zero.
LOGFONTW SystemMessageFont(int dpi) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  ::SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0,
                               static_cast<UINT>(dpi));
  return metrics.lfMessageFont;
}

// The classes must exist before the windows, and the windows before any value is shown.
// LoadMainWindow then changes the state, which the second ShowValues brings to the screen.
FrmBill::FrmBill() : port_(*this), state_(port_, clock_) {
  RegisterClasses();
  CreateWindows();
  ShowValues();  // as designed
  LoadMainWindow(state_);
  ShowValues();
}

// The windows go before the fonts and icons they use, since WM_SETFONT and WM_SETICON pass a
// handle without handing over its ownership. The dialog goes before the main window, its owner,
// whose destruction would take it along and leave info_ stale.
FrmBill::~FrmBill() {
  if (info_ != nullptr)
    ::DestroyWindow(info_);
  if (hwnd_ != nullptr)
    ::DestroyWindow(hwnd_);
  for (const HFONT font : fonts_) {
    if (font != nullptr)
      ::DeleteObject(font);
  }
  for (const HICON icon : {bigIcon_, smallIcon_, picture_}) {
    if (icon != nullptr)
      ::DestroyIcon(icon);
  }
  for (const HACCEL keys : {mainKeys_, dialogKeys_}) {
    if (keys != nullptr)
      ::DestroyAcceleratorTable(keys);
  }
}

// The order carries dependencies: the DPI is read from the main window, the fonts need the DPI,
// the tooltips walk the finished controls_, and LayOut needs every window. Each window gets its
// object pointer before its procedure. The pages are created hidden, so SelectTab at the end is
// what makes one visible.
void FrmBill::CreateWindows() {
  // Every window is sized and placed by LayOut, from the design.
  hwnd_ = ::CreateWindowExW(kMainExStyle, kMainClass, L"", kMainStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                            0, 0, nullptr, nullptr, Instance(), nullptr);
  ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  ::SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MainProc));
  dpi_ = static_cast<int>(::GetDpiForWindow(hwnd_));
  CreateFonts();

  tabs_ = ::CreateWindowExW(WS_EX_CONTROLPARENT, WC_TABCONTROLW, L"",
                            WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0, 10, 10,
                            hwnd_, nullptr, Instance(), nullptr);
  byName_[design::kTabName] = tabs_;
  // One index serves as tab position, place in pages_ and value of design::Page, so the enum,
  // kPageCaptions and kPageNames must keep the same order.
  for (std::size_t page = 0; page < pages_.size(); ++page) {
    // A named, writable copy, because pszText is not const and must stay valid until the insert
    // message returns.
    std::wstring caption = Wide(design::kPageCaptions[page]);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = caption.data();
    ::SendMessageW(tabs_, TCM_INSERTITEMW, page, reinterpret_cast<LPARAM>(&item));
    pages_[page] = ::CreateWindowExW(WS_EX_CONTROLPARENT, kPageClass, L"", WS_CHILD, 0, 0, 10, 10,
                                     tabs_, nullptr, Instance(), nullptr);
    ::SetWindowLongPtrW(pages_[page], GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ::SetWindowLongPtrW(pages_[page], GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PageProc));
    byName_[design::kPageNames[page]] = pages_[page];
    CreateControls(static_cast<design::Page>(page), pages_[page]);
  }

  // Owned by the main window and therefore kept above it. It is built once without WS_VISIBLE;
  // OpenBasicInfo and CloseBasicInfo only show and hide it.
  info_ = ::CreateWindowExW(kInfoExStyle, kInfoClass, Wide(design::kBasicInfoCaption).c_str(),
                            kInfoStyle, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, hwnd_, nullptr,
                            Instance(), nullptr);
  ::SetWindowLongPtrW(info_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  ::SetWindowLongPtrW(info_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&InfoProc));
  byName_[design::kBasicInfoName] = info_;
  CreateControls(design::Page::BasicInformation, info_);

  CreateToolTips();
  // The dialog's table is cut from this one by position, starting at the second entry and taking
  // two, so the two close keys must stay together right after the first.
  ACCEL mainKeys[] = {
      {FCONTROL | FVIRTKEY, 'O', kBrowseKey},
      {FCONTROL | FVIRTKEY, 'Q', kCloseKey},
      {FCONTROL | FVIRTKEY, 'W', kCloseKey},
      {FCONTROL | FVIRTKEY, VK_TAB, kNextTabKey},
      {FCONTROL | FSHIFT | FVIRTKEY, VK_TAB, kPreviousTabKey},
  };
  mainKeys_ = ::CreateAcceleratorTableW(mainKeys, static_cast<int>(std::size(mainKeys)));
  dialogKeys_ = ::CreateAcceleratorTableW(mainKeys + 1, 2);  // Ctrl+Q and Ctrl+W
  ::DragAcceptFiles(hwnd_, TRUE);

  LayOut();
  SelectTab(kDetailTab);
}

void FrmBill::CreateControls(design::Page page, HWND parent) {
  std::vector<HWND> frames;
  const auto list = design::ControlsOf(page);
  for (std::size_t index = 0; index < list.size(); ++index) {
    const design::Control& control = list[index];
    const HWND hwnd = CreateControl(control, parent, ControlIdOf(page, index));
    // Keeps the address of the design entry, not a copy, so the design's list must outlive the
    // window.
    controls_.push_back({&control, hwnd});
    // Unnamed controls are reached only through controls_; entered here they would overwrite one
    // another under the empty name.
    if (*control.name != '\0')
      byName_[control.name] = hwnd;
    if (control.kind == design::Kind::Frame || control.kind == design::Kind::Box)
      frames.push_back(hwnd);
    if (control.kind == design::Kind::Frame && control.colour != design::Colour::Standard) {
      // A frame's own caption keeps the theme's colour: this one is a label over its line.
      const HWND caption = ::CreateWindowExW(0, WC_STATICW, Wide(control.caption).c_str(),
                                             WS_CHILD | WS_VISIBLE | SS_NOPREFIX, 0, 0, 1, 1,
                                             parent, nullptr, Instance(), nullptr);
      // The frame's handle is the key. The label also goes into controls_ with the frame's own
      // design entry, which gives it the same font and lets OnCtlColor find its colour; LayOut
      // tells the two apart by this map.
      frameCaptions_[hwnd] = caption;
      controls_.push_back({&control, caption});
    }
  }
  // The frames lie under the controls they hold.
  for (const HWND frame : frames)
    ::SetWindowPos(frame, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// Boxes, labels and pictures stay statics, while the other kinds change the class. Every control
// starts at 1 x 1 pixel until LayOut places it. For a child window the menu argument carries the
// identifier.
HWND FrmBill::CreateControl(const design::Control& control, HWND parent, int id) {
  const wchar_t* windowClass = WC_STATICW;
  DWORD style = WS_CHILD | WS_VISIBLE;
  DWORD exStyle = 0;
  std::wstring caption = Wide(control.caption != nullptr ? control.caption : "");
  switch (control.kind) {
    case design::Kind::Frame:
      windowClass = WC_BUTTONW;
      // Under every other control: it draws its line only where none of them stands.
      style |= BS_GROUPBOX | WS_CLIPSIBLINGS;
      // CreateControls lays a coloured label over such a frame, so a caption here would be drawn
      // twice.
      if (control.colour != design::Colour::Standard)
        caption.clear();
      break;
    case design::Kind::Box:
      style |= SS_ETCHEDFRAME | WS_CLIPSIBLINGS;
      break;
    case design::Kind::Label:
      style |= SS_NOPREFIX;
      // SS_CENTERIMAGE keeps a label to one line, so a wrapping label must go without it. The
      // right-aligned case is tested first and therefore stays on one line even if wraps is set.
      if (control.align == design::Align::CentreRight)
        style |= SS_RIGHT | SS_CENTERIMAGE;
      else if (control.wraps || control.align == design::Align::TopLeft)
        style |= control.wraps ? SS_LEFT : SS_LEFTNOWORDWRAP;
      else
        style |= SS_LEFTNOWORDWRAP | SS_CENTERIMAGE;
      break;
    case design::Kind::StatusLabel:
      // Without SS_NOTIFY a static lets the mouse pass through to its parent: there would be no
      // STN_CLICKED for the folder link and no hovering for the tooltip.
      style |= SS_NOPREFIX | SS_LEFTNOWORDWRAP | SS_CENTERIMAGE | SS_NOTIFY;
      // Eliding at the left has no static style and is left to LayOutStatusRow, which cuts the
      // text itself.
      if (control.elide == design::Elide::Middle)
        style |= SS_PATHELLIPSIS;
      else if (control.elide == design::Elide::Right)
        style |= SS_ENDELLIPSIS;
      break;
    case design::Kind::Picture:
      style |= SS_OWNERDRAW;
      break;
    case design::Kind::Edit:
    case design::Kind::RecordsEdit:
      windowClass = WC_EDITW;
      style |= WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL;
      exStyle |= WS_EX_CLIENTEDGE;
      break;
    case design::Kind::Button:
      windowClass = WC_BUTTONW;
      style |= WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON;
      break;
    case design::Kind::CheckBox:
      windowClass = WC_BUTTONW;
      // Not an automatic style: the box does not change itself on a click. OnCommand changes the
      // state and ShowValues then sets the mark, so state and screen cannot drift apart. The
      // option buttons work the same way.
      style |= WS_TABSTOP | WS_GROUP | BS_3STATE;
      break;
    case design::Kind::OptionButton:
      // Indexes 0 and 1 form one group and 2 and 3 the next, as only the even one opens a group;
      // each pair must therefore stand together in the design, even index first.
      windowClass = WC_BUTTONW;
      // The arrow keys move within the pair, which Tab enters as one group.
      style |= WS_TABSTOP | BS_RADIOBUTTON | (control.index % 2 == 0 ? WS_GROUP : 0);
      break;
    case design::Kind::ComboBox:
      windowClass = WC_COMBOBOXW;
      style |= WS_TABSTOP | WS_GROUP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL;
      break;
  }
  const HWND hwnd =
      ::CreateWindowExW(exStyle, windowClass, caption.c_str(), style, 0, 0, 1, 1, parent,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), Instance(), nullptr);
  if (control.kind == design::Kind::ComboBox) {
    // The items must go in unsorted and in this order, because OnCommand uses the position in the
    // list as an index into kDelimiterItems.
    for (const char* item : design::kDelimiterItems) {
      ::SendMessageW(hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(item).c_str()));
    }
  }
  if (control.kind == design::Kind::RecordsEdit)
    ::SetWindowSubclass(hwnd, &RecordsKeyProc, 1, reinterpret_cast<DWORD_PTR>(this));
  return hwnd;
}

// Runs once, after all controls exist. The maximum width also matters for the line break that
// ToolTipOf puts between text and note, since a tooltip without one shows a single line.
void FrmBill::CreateToolTips() {
  toolTips_ =
      ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                        WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr, Instance(), nullptr);
  ::SendMessageW(toolTips_, TTM_SETMAXTIPWIDTH, 0, 800);
  for (const Built& control : controls_) {
    if (!IsEditKind(control.design->kind) && control.design->kind != design::Kind::StatusLabel)
      continue;
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    // The parent receives the request for the text, so it reaches OnChild through the procedure of
    // the page or dialog.
    tool.hwnd = ::GetParent(control.hwnd);
    tool.uId = reinterpret_cast<UINT_PTR>(control.hwnd);
    // The tooltip asks for its text each time it needs it, so ToolTipOf can judge the present text
    // and width instead of those at creation.
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    ::SendMessageW(toolTips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
}

// The old fonts are deleted here while the controls still hold their handles, so each caller must
// go on to LayOut, which sends the new ones.
void FrmBill::CreateFonts() {
  for (HFONT& font : fonts_) {
    if (font != nullptr)
      ::DeleteObject(font);
    font = nullptr;
  }
  // The message font, at the height at which the design's captions fit their controls.
  LOGFONTW standard = FittingFont(messageFont(dpi_), dpi_);
  fonts_[static_cast<std::size_t>(design::Look::Standard)] = ::CreateFontIndirectW(&standard);
  // Takes over the fitted height, as FittingFont has measured the bold captions at that same
  // height.
  LOGFONTW bold = standard;
  bold.lfWeight = FW_BOLD;
  fonts_[static_cast<std::size_t>(design::Look::Bold)] = ::CreateFontIndirectW(&bold);
  for (const design::Look look : {design::Look::Progress, design::Look::Banner}) {
    const design::Face face = design::FaceOf(look);
    LOGFONTW font{};
    // A negative height means the height of the characters rather than of the line. 24 points at
    // 96 DPI give 24 x 96 / 72 = 32, so -32; the 0.5 rounds to the nearest pixel.
    font.lfHeight = -static_cast<LONG>(face.points * dpi_ / 72.0 + 0.5);
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = CLEARTYPE_QUALITY;
    font.lfWeight = FW_NORMAL;
    bool first = true;
    // The first installed family wins. If none is installed the face name stays empty and the
    // system picks a font by height and weight.
    for (const char* family : face.families) {
      const std::wstring name = Wide(family);
      if (FaceExists(name.c_str())) {
        ::lstrcpynW(font.lfFaceName, name.c_str(), LF_FACESIZE);
        // Impact is heavy by itself; the substitutes need their bold cut to look like it.
        if (look == design::Look::Banner && !first)
          font.lfWeight = FW_BOLD;
        break;
      }
      first = false;
    }
    fonts_[static_cast<std::size_t>(look)] = ::CreateFontIndirectW(&font);
  }
}

HFONT FrmBill::FontOf(design::Look look) const {
  return fonts_[static_cast<std::size_t>(look)];
}

int FrmBill::Scale(int pixels) const {
  // MulDiv rounds to the nearest pixel: 10 becomes 15 at 144 DPI, and 5 becomes 6 at 120 DPI.
  return ::MulDiv(pixels, dpi_, 96);
}

RECT FrmBill::ScaledPlace(const design::Control& control) const {
  const design::Rect place = design::PlaceInPage(control);
  // The edges are scaled, not the width, so neighbours that touch in the design still touch. At
  // 120 DPI x 2 with width 3 gives edges 3 and 6; a width scaled by itself would be 4 and run a
  // pixel into a neighbour that starts at 5.
  return {Scale(place.x), Scale(place.y), Scale(place.x + place.width),
          Scale(place.y + place.height)};
}

// Places everything anew from the design for the present dpi_ and fonts_, and can be repeated at
// will. It works from the outside in, and the status row comes last because its widths are
// measured in the fonts set before.
void FrmBill::LayOut() {
  RECT frame = {0, 0, Scale(design::kClientWidth), Scale(design::kClientHeight)};
  ::AdjustWindowRectExForDpi(&frame, kMainStyle, FALSE, kMainExStyle, static_cast<UINT>(dpi_));
  ::SetWindowPos(hwnd_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The frame the system really draws may differ from the one it predicts for this DPI.
  RECT client{};
  ::GetClientRect(hwnd_, &client);
  // If the real frame takes 2 pixels more than predicted, the client area is 2 too narrow and the
  // window is made 2 wider.
  const int wider = Scale(design::kClientWidth) - client.right;
  const int higher = Scale(design::kClientHeight) - client.bottom;
  if (wider != 0 || higher != 0) {
    ::SetWindowPos(hwnd_, nullptr, 0, 0, frame.right - frame.left + wider,
                   frame.bottom - frame.top + higher, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  const design::Rect tab = design::kTabPlace;
  ::SendMessageW(tabs_, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(design::Look::Standard)), 0);
  ::MoveWindow(tabs_, Scale(tab.x), Scale(tab.y), Scale(tab.width), Scale(tab.height), TRUE);
  // Asked only once the tab control has its font and size, which decide how high the row of tabs
  // is and what is left for the pages.
  RECT display{};
  ::GetClientRect(tabs_, &display);
  ::SendMessageW(tabs_, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
  for (const HWND page : pages_) {
    ::MoveWindow(page, display.left, display.top, display.right - display.left,
                 display.bottom - display.top, TRUE);
  }
  RECT dialog = {0, 0, Scale(design::kBasicInfoWidth), Scale(design::kBasicInfoHeight)};
  ::AdjustWindowRectExForDpi(&dialog, kInfoStyle, FALSE, kInfoExStyle, static_cast<UINT>(dpi_));
  ::SetWindowPos(info_, nullptr, 0, 0, dialog.right - dialog.left, dialog.bottom - dialog.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

  for (const Built& control : controls_) {
    const design::Control& place = *control.design;
    ::SendMessageW(control.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(place.look)), 0);
    RECT rect = ScaledPlace(place);
    // Status labels take the standard face whatever their look says; later measurements pick it up
    // through WM_GETFONT.
    if (place.kind == design::Kind::StatusLabel)
      ::SendMessageW(control.hwnd, WM_SETFONT,
                     reinterpret_cast<WPARAM>(FontOf(design::Look::Standard)), 0);
    const auto caption = frameCaptions_.find(control.hwnd);
    // A coloured frame and its label share one design entry, but only the frame is a key of
    // frameCaptions_. An entry of this sort that is not found there is therefore the label.
    if (caption == frameCaptions_.end() && place.kind == design::Kind::Frame &&
        place.colour != design::Colour::Standard) {
      continue;  // the caption label of a frame: placed with its frame below
    }
    int height = rect.bottom - rect.top;
    if (place.kind == design::Kind::ComboBox)
      height *= 8;  // with room for the list when it drops down
    ::MoveWindow(control.hwnd, rect.left, rect.top, rect.right - rect.left, height, TRUE);
    if (place.kind == design::Kind::ComboBox) {
      // The box itself as high as its design place.
      RECT shown{};
      ::GetWindowRect(control.hwnd, &shown);
      const int field = static_cast<int>(::SendMessageW(control.hwnd, CB_GETITEMHEIGHT, -1, 0));
      // The difference between the box shown and its field is the border. With a field of 15 in a
      // box of 21 that is 6, so a place 23 high needs a field of 15 + 23 - 21 = 17.
      const int wanted = field + (rect.bottom - rect.top) - (shown.bottom - shown.top);
      if (wanted > 0)
        ::SendMessageW(control.hwnd, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), wanted);
    }
    if (caption != frameCaptions_.end()) {
      const std::wstring text = Wide(place.caption);
      ::SendMessageW(caption->second, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(place.look)), 0);
      // Only as wide as the caption and a small margin, so that the frame's line stays visible
      // beside it.
      const int width = TextWidthIn(FontOf(place.look), text) + Scale(4);
      const int lineHeight = Scale(16);
      ::MoveWindow(caption->second, rect.left + Scale(7), rect.top, width, lineHeight, TRUE);
    }
  }
  // An icon loaded without LR_SHARED belongs to the window object, so the previous one is freed
  // before its handle is overwritten. The destructor frees the last.
  if (picture_ != nullptr)
    ::DestroyIcon(picture_);
  const RECT picture = ScaledPlace(*design::Find("Image1"));
  picture_ = static_cast<HICON>(::LoadImageW(Instance(), MAKEINTRESOURCEW(kIconResource),
                                             IMAGE_ICON, picture.right - picture.left,
                                             picture.bottom - picture.top, LR_DEFAULTCOLOR));
  for (HICON* icon : {&bigIcon_, &smallIcon_}) {
    if (*icon != nullptr)
      ::DestroyIcon(*icon);
    const bool big = icon == &bigIcon_;
    const int size =
        ::GetSystemMetricsForDpi(big ? SM_CXICON : SM_CXSMICON, static_cast<UINT>(dpi_));
    *icon = static_cast<HICON>(::LoadImageW(Instance(), MAKEINTRESOURCEW(kIconResource), IMAGE_ICON,
                                            size, size, LR_DEFAULTCOLOR));
  }
  for (const HWND window : {hwnd_, info_}) {
    ::SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_));
    ::SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_));
  }
  LayOutStatusRow();
}

// Shares the row between the status line and the block label by the width of their texts. The
// pixels measured are turned into design units, the design divides the row, and the result is
// scaled back. It must run again whenever one of the texts, the fonts or the DPI change.
void FrmBill::LayOutStatusRow() {
  const HWND status = Control("lblRpt");
  const HWND block = Control("lblrcd");
  auto designWidth = [this](HWND label) {
    const auto whole = wholeTexts_.find(label);
    // Taken from wholeTexts_, since the block label itself may be showing a cut text that would
    // measure too short.
    const std::wstring text = whole != wholeTexts_.end() ? whole->second : std::wstring();
    // 150 pixels at 144 DPI are 100 design pixels; the one added keeps rounding on the way back
    // from leaving the label narrower than its text.
    return ::MulDiv(TextWidth(label, text), 96, dpi_) + 1;
  };
  const design::StatusRow row = design::LayOutStatusRow(designWidth(status), designWidth(block));
  // The row's places count from the frame's corner, but the labels are children of the page, so
  // the frame's place is added.
  const design::Control& frame = *design::Find("FrameReport");
  for (const auto& [label, place] :
       {std::pair{status, row.statusLine}, std::pair{block, row.blockLabel}}) {
    ::MoveWindow(label, Scale(frame.place.x + place.x), Scale(frame.place.y + place.y),
                 Scale(place.width), Scale(place.height), TRUE);
  }
  // The block label is cut at its start, which the system's labels cannot do.
  const auto whole = wholeTexts_.find(block);
  // Has to follow the move, as TextRoom reads the label's new width. The whole text stays in the
  // map, so a label that grows later gets its characters back.
  if (whole != wholeTexts_.end())
    SetWindowTextIfChanged(block, CutAtStart(block, whole->second, TextRoom(block, false)));
}

// An unknown name gives a null handle and no error, so the names quoted in this class must match
// the design's.
HWND FrmBill::Control(std::string_view name) const {
  const auto found = byName_.find(name);
  return found != byName_.end() ? found->second : nullptr;
}

// Null for a window that is not in controls_, such as the tab control, and for the null handle
// that comes with a shortcut's WM_COMMAND.
const FrmBill::Built* FrmBill::BuiltOf(HWND control) const {
  for (const Built& built : controls_) {
    if (built.hwnd == control)
      return &built;
  }
  return nullptr;
}

void FrmBill::Show() {
  RECT window{};
  ::GetWindowRect(hwnd_, &window);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  ::GetMonitorInfoW(::MonitorFromWindow(hwnd_, MONITOR_DEFAULTTOPRIMARY), &monitor);
  // The work area leaves out the taskbar and may start at a negative x on a second monitor, hence
  // the added left and top. A window 640 wide in an area of 1920 from 0 lands at (1920 - 640) / 2
  // = 640.
  const RECT& work = monitor.rcWork;
  const int width = window.right - window.left;
  const int height = window.bottom - window.top;
  ::SetWindowPos(hwnd_, nullptr, work.left + (work.right - work.left - width) / 2,
                 work.top + (work.bottom - work.top - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ::ShowWindow(hwnd_, SW_SHOW);
  ::UpdateWindow(hwnd_);
  ::SetFocus(Control("optData1"));
}

void FrmBill::ShowValues() {
  // Read back before the loop below would overwrite it. The first showing skips this, because the
  // box is still empty then and would wipe out the designed delimiter.
  if (!showing_ && shownOnce_)
    TakeDelimiterText();  // the program's own pick from the list, or text set without a notice
  const WindowValues& window = state_.window;
  // Setting a text raises the same EN_CHANGE as typing does. While the flag is up OnCommand
  // ignores notifications, so the program's own values are not taken for input.
  showing_ = true;
  SetWindowTextIfChanged(hwnd_, Wide(window.caption));
  for (const Built& control : controls_) {
    const design::Control& design = *control.design;
    // The dialog's rows are filled by OpenBasicInfo instead.
    if (design.page == design::Page::BasicInformation)
      continue;
    switch (design.kind) {
      case design::Kind::OptionButton:
        ::SendMessageW(
            control.hwnd, BM_SETCHECK,
            window.rad[static_cast<std::size_t>(design.index)] ? BST_CHECKED : BST_UNCHECKED, 0);
        break;
      case design::Kind::CheckBox: {
        const auto index = static_cast<std::size_t>(design.index);
        ::SendMessageW(
            control.hwnd, BM_SETCHECK,
            CheckOf(design.page == design::Page::DetailBilling ? window.optData[index]
                                                               : window.taxilColumns[index]),
            0);
        break;
      }
      case design::Kind::StatusLabel:
        SetStatusText(control.hwnd, design, Wide(window.*design.text));
        break;
      default:
        // The design binds a control to a WindowValues field by a pointer to member, null where
        // nothing is bound; enabled below works alike.
        if (design.text != nullptr)
          SetWindowTextIfChanged(control.hwnd, Wide(window.*design.text));
        break;
    }
    if (design.enabled != nullptr) {
      const BOOL enabled = window.*design.enabled ? TRUE : FALSE;
      if (::IsWindowEnabled(control.hwnd) != enabled)
        ::EnableWindow(control.hwnd, enabled);
    }
  }
  LayOutStatusRow();
  if (window.pointer != shownPointer_) {
    shownPointer_ = window.pointer;
    port_.SetPointer(window.pointer);
  }
  showing_ = false;
  shownOnce_ = true;
}

// Keeps the whole text for measuring and for the tooltip. A label cut at its start is not written
// here, so LayOutStatusRow has to follow, as it does in ShowValues.
void FrmBill::SetStatusText(HWND label, const design::Control& control, const std::wstring& text) {
  wholeTexts_[label] = text;
  if (control.elide != design::Elide::Left)
    SetWindowTextIfChanged(label, text);
}

// A command that holds this thread keeps the message loop from delivering WM_PAINT, so
// RDW_UPDATENOW paints before the call returns.
void FrmBill::RepaintNow() {
  ShowValues();
  ::RedrawWindow(hwnd_, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  // The window keeps answering the system while a run holds the thread (a window that reads no
  // message for seconds is shown as hung); no input is taken.
  MSG message;
  ::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_NOYIELD);
}

void FrmBill::OpenBasicInfo() {
  for (int row = 0; row < kBasicInfoRows; ++row) {
    // Row 0 goes into lblBasInfo0, row 1 into lblBasInfo1, so the design needs a label for each of
    // the kBasicInfoRows rows.
    const std::string name = "lblBasInfo" + std::to_string(row);
    ::SetWindowTextW(Control(name),
                     Wide(state_.window.basicInfo[static_cast<std::size_t>(row)]).c_str());
  }
  RECT dialog{};
  ::GetWindowRect(info_, &dialog);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  ::GetMonitorInfoW(::MonitorFromWindow(hwnd_, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT& work = monitor.rcWork;
  ::SetWindowPos(
      info_, HWND_TOP, work.left + (work.right - work.left - (dialog.right - dialog.left)) / 2,
      work.top + (work.bottom - work.top - (dialog.bottom - dialog.top)) / 2, 0, 0, SWP_NOSIZE);
  ::ShowWindow(info_, SW_SHOW);
  RaiseBasicInfo();
}

void FrmBill::RaiseBasicInfo() {
  ::SetWindowPos(info_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  ::SetForegroundWindow(info_);
  ::SetActiveWindow(info_);
  ::SetFocus(Control("Command1"));
}

void FrmBill::CloseBasicInfo() {
  ::ShowWindow(info_, SW_HIDE);
}

// TCM_SETCURSEL sends no TCN_SELCHANGE, so a switch made by the program has to change the visible
// page here. A user's click arrives with the selection already moved, and setting it again does no
// harm.
void FrmBill::SelectTab(int index) {
  ::SendMessageW(tabs_, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
  for (std::size_t page = 0; page < pages_.size(); ++page)
    ::ShowWindow(pages_[page], static_cast<int>(page) == index ? SW_SHOW : SW_HIDE);
}

int FrmBill::currentTab() const {
  return static_cast<int>(::SendMessageW(tabs_, TCM_GETCURSEL, 0, 0));
}

// The kind of file decides which tab and which input box receive it. The path is made absolute
// first, so that it is compared with the box in one form.
void FrmBill::OpenFile(const std::wstring& path) {
  const std::wstring absolute = FullPathOf(path);
  const bool taxil = varnex::IsTaxilFile(Utf8(absolute));
  SelectTab(taxil ? kTaxilTab : kDetailTab);
  const HWND box = Control(taxil ? "txtIPF1" : "txtIPF");
  if (WindowText(box) == absolute) {
    OnInputPathChanged(state_, Utf8(absolute));  // the other box may have been changed last
  } else {
    ::SetWindowTextW(box, absolute.c_str());  // its change handler takes the path
  }
}

// The message loop must offer each message here before dispatching it and drop it when the answer
// is true. The shortcuts come before IsDialogMessageW, which would otherwise take Ctrl+Tab as an
// ordinary Tab.
bool FrmBill::PreTranslate(MSG& message) {
  if (message.hwnd == nullptr)
    return false;
  if (message.hwnd == info_ || ::IsChild(info_, message.hwnd)) {
    return ::TranslateAcceleratorW(info_, dialogKeys_, &message) ||
           ::IsDialogMessageW(info_, &message);
  }
  if (message.hwnd == hwnd_ || ::IsChild(hwnd_, message.hwnd)) {
    return ::TranslateAcceleratorW(hwnd_, mainKeys_, &message) ||
           ::IsDialogMessageW(hwnd_, &message);
  }
  return false;
}

// The whole text appears only when the control cannot show it; a note, if there is one, follows on
// its own line or stands alone. An empty result means there is nothing to show.
std::wstring FrmBill::ToolTipOf(HWND control) const {
  const Built* built = BuiltOf(control);
  if (built == nullptr)
    return {};
  std::wstring whole;
  const auto kept = wholeTexts_.find(control);
  whole = kept != wholeTexts_.end() ? kept->second : WindowText(control);
  std::wstring tip;
  if (!whole.empty() &&
      TextWidth(control, whole) > TextRoom(control, IsEditKind(built->design->kind))) {
    tip = whole;
  }
  const auto note = notes_.find(control);
  if (note != notes_.end() && !note->second.empty())
    tip += (tip.empty() ? L"" : L"\r\n") + note->second;
  return tip;
}

LRESULT CALLBACK FrmBill::MainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  FrmBill* self = WindowOf(hwnd);
  return self != nullptr ? self->OnMain(message, wParam, lParam)
                         : ::DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT FrmBill::OnMain(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // The message stops here, because DefWindowProcW would destroy the window at once.
    case WM_CLOSE:
      // Closing the window ends the program, also while the Basic Information dialog is up.
      EndNow();
      return 0;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kBrowseKey:
          // On the remaining tab the shortcut is consumed without effect.
          if (currentTab() == kDetailTab || currentTab() == kTaxilTab)
            Browse(currentTab() == kDetailTab ? design::Page::DetailBilling
                                              : design::Page::TaxilReport);
          return 0;
        case kCloseKey:
          ::SendMessageW(hwnd_, WM_CLOSE, 0, 0);
          return 0;
        case kNextTabKey:
        case kPreviousTabKey: {
          // Two steps forward among three tabs are one step back, without a negative remainder:
          // from tab 0, (0 + 2) % 3 = 2.
          const int step = LOWORD(wParam) == kNextTabKey ? 1 : 2;
          SelectTab((currentTab() + step) % 3);
          return 0;
        }
        default:
          break;
      }
      break;
    case WM_NOTIFY: {
      const auto* note = reinterpret_cast<const NMHDR*>(lParam);
      if (note->hwndFrom == tabs_ && note->code == TCN_SELCHANGE) {
        SelectTab(currentTab());
        return 0;
      }
      break;
    }
    case WM_DROPFILES:
      OnDropFiles(reinterpret_cast<HDROP>(wParam));
      return 0;
    case WM_DPICHANGED:
      OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_SETTINGCHANGE:
      if (wParam == SPI_SETNONCLIENTMETRICS)
        OnFontsChanged();
      break;
    // A child's default procedure offers this message to its parents first, and TRUE keeps it from
    // setting the arrow of its class again.
    case WM_SETCURSOR:
      if (port_.hourglass()) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
        return TRUE;
      }
      break;
    default:
      break;
  }
  LRESULT result = 0;
  if (OnChild(hwnd_, message, wParam, lParam, result))
    return result;
  return ::DefWindowProcW(hwnd_, message, wParam, lParam);
}

// Controls notify their direct parent, which is the page and not the main window, so the pages
// need a procedure that leads to OnChild.
LRESULT CALLBACK FrmBill::PageProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  FrmBill* self = WindowOf(hwnd);
  LRESULT result = 0;
  if (self != nullptr && self->OnChild(hwnd, message, wParam, lParam, result))
    return result;
  return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK FrmBill::InfoProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  FrmBill* self = WindowOf(hwnd);
  if (self != nullptr) {
    if (message == WM_CLOSE || (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL)) {
      // The close box and Escape are the user's Abort.
      self->Run(&Modmain::AbortBasicInformation);
      return 0;
    }
    // Ctrl+Q and Ctrl+W end the whole program from the dialog too, while Escape takes the Abort
    // path above.
    if (message == WM_COMMAND && LOWORD(wParam) == kCloseKey) {
      ::SendMessageW(self->hwnd_, WM_CLOSE, 0, 0);
      return 0;
    }
    LRESULT result = 0;
    if (self->OnChild(hwnd, message, wParam, lParam, result))
      return result;
  }
  return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

// True means the message is dealt with and `result` is the answer to return; on false the caller
// goes on to DefWindowProcW.
bool FrmBill::OnChild(HWND parent, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case WM_COMMAND: {
      const Built* control = BuiltOf(reinterpret_cast<HWND>(lParam));
      if (control == nullptr)
        return false;
      OnCommand(*control, HIWORD(wParam));
      result = 0;
      return true;
    }
    case WM_NOTIFY: {
      auto* note = reinterpret_cast<NMHDR*>(lParam);
      if (note->code != TTN_GETDISPINFOW)
        return false;
      auto* tip = reinterpret_cast<NMTTDISPINFOW*>(lParam);
      // Held in a member because the tooltip reads the text through the pointer after this handler
      // has returned.
      toolTipText_ = ToolTipOf(reinterpret_cast<HWND>(note->idFrom));
      tip->lpszText = toolTipText_.data();
      result = 0;
      return true;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      result = OnCtlColor(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
      // Zero stands for a control in the standard colour, which the default procedure then paints.
      return result != 0;
    case WM_DRAWITEM:
      DrawPicture(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      result = TRUE;
      return true;
    case WM_SETCURSOR:
      if (port_.hourglass()) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
        result = TRUE;
        return true;
      }
      // The hand appears under the same condition on which OnCommand accepts the click: a folder
      // must be linked.
      if (reinterpret_cast<HWND>(wParam) == Control("lbldir") && !outputFolder_.empty()) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
        result = TRUE;
        return true;
      }
      return false;
    default:
      (void)parent;
      return false;
  }
}

LRESULT FrmBill::OnCtlColor(HDC dc, HWND control) {
  const Built* built = BuiltOf(control);
  if (built == nullptr || built->design->colour == design::Colour::Standard)
    return 0;
  const design::Rgb designed =
      built->design->colour == design::Colour::BannerBlue ? design::kBannerBlue : design::kDarkBlue;
  const design::Rgb shown = design::TextColourOn(designed, RgbOf(::GetSysColor(COLOR_BTNFACE)),
                                                 RgbOf(::GetSysColor(COLOR_HOTLIGHT)));
  ::SetTextColor(dc, RGB(shown.red, shown.green, shown.blue));
  ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
  // A system brush belongs to the system, so nothing has to be freed however often the message
  // comes.
  return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
}

void FrmBill::DrawPicture(const DRAWITEMSTRUCT& item) const {
  ::FillRect(item.hDC, &item.rcItem, ::GetSysColorBrush(COLOR_BTNFACE));
  if (picture_ != nullptr) {
    ::DrawIconEx(item.hDC, item.rcItem.left, item.rcItem.top, picture_,
                 item.rcItem.right - item.rcItem.left, item.rcItem.bottom - item.rcItem.top, 0,
                 nullptr, DI_NORMAL);
  }
}

void FrmBill::OnCommand(const Built& control, int code) {
  const design::Control& design = *control.design;
  if (showing_)
    return;
  // A disabled control takes no click, whatever sent it.
  const bool enabled = ::IsWindowEnabled(control.hwnd) != FALSE;
  switch (design.kind) {
    case design::Kind::Button:
      if (code != BN_CLICKED || !enabled)
        return;
      switch (design.command) {
        case design::Command::ExtractData:
          Run(&Modmain::ClickExtractData);
          break;
        case design::Command::EndProgram:
          EndNow();
          break;
        case design::Command::Browse:
          Browse(design.page);
          break;
        case design::Command::GenerateReport:
          GenerateReport();
          break;
        case design::Command::ViewReportFile:
          Run(&ModTaxil::ViewReportFile);
          break;
        case design::Command::Proceed:
          Proceed();
          break;
        case design::Command::Abort:
          Run(&Modmain::AbortBasicInformation);
          break;
        case design::Command::None:
          break;
      }
      break;
    case design::Kind::CheckBox: {
      if (code != BN_CLICKED || !enabled)
        return;
      const auto index = static_cast<std::size_t>(design.index);
      CheckState& state = design.page == design::Page::DetailBilling
                              ? state_.window.optData[index]
                              : state_.window.taxilColumns[index];
      // A click on a greyed box clears it, like one on a checked box; a user's click never leads
      // to the greyed state.
      state = state == CheckState::Unchecked ? CheckState::Checked : CheckState::Unchecked;
      ShowValues();
      break;
    }
    case design::Kind::OptionButton:
      if (code != BN_CLICKED || !enabled)
        return;
      SelectOption(state_.window, design.index);
      ShowValues();
      break;
    case design::Kind::Edit:
    case design::Kind::RecordsEdit:
      if (code == EN_CHANGE)
        OnEdited(control);
      break;
    case design::Kind::ComboBox:
      if (code == CBN_EDITCHANGE) {
        state_.window.combo1 = Utf8(WindowText(control.hwnd));
      } else if (code == CBN_SELCHANGE) {
        // At this notification the field may still show the previous text, so the choice is read
        // from the list by its position. CB_ERR, which is -1, fails the range check.
        const auto item = ::SendMessageW(control.hwnd, CB_GETCURSEL, 0, 0);
        if (item >= 0 && item < static_cast<LRESULT>(design::kDelimiterItems.size()))
          state_.window.combo1 = design::kDelimiterItems[static_cast<std::size_t>(item)];
      }
      break;
    case design::Kind::StatusLabel:
      if (code == STN_CLICKED && design.text == &WindowValues::lbldir && !outputFolder_.empty())
        OpenOutputFolder();
      break;
    default:
      break;
  }
}

void FrmBill::OnEdited(const Built& control) {
  const design::Control& design = *control.design;
  const std::string text = Utf8(WindowText(control.hwnd));
  if (design.onChange == design::OnChange::RecordsText) {
    if (!IsRecordsText(text)) {
      // Text that came otherwise than by typing (a paste from the menu): the box keeps its own.
      showing_ = true;
      ::SetWindowTextW(control.hwnd, Wide(state_.window.txtRec).c_str());
      ::SendMessageW(control.hwnd, EM_SETSEL, static_cast<WPARAM>(-1), -1);
      showing_ = false;
      return;
    }
    state_.window.txtRec = text;
    OnRecordsTextChanged(state_);
    ShowValues();  // an emptied box shows "0"
    return;
  }
  if (design.text == nullptr)
    return;
  // The value is stored first, and boxes without a path handler are finished with that.
  std::string& held = state_.window.*design.text;
  held = text;
  if (design.onChange == design::OnChange::InputPath)
    OnInputPathChanged(state_, held);
  else if (design.onChange == design::OnChange::ReportPath)
    OnReportPathChanged(state_, held);
}

// Takes the first real file of the drop and ignores the rest; a drop of folders alone does
// nothing.
void FrmBill::OnDropFiles(HDROP drop) {
  std::wstring file;
  const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count && file.empty(); ++i) {
    const UINT length = ::DragQueryFileW(drop, i, nullptr, 0);
    // The length leaves out the closing NUL: a path of 12 characters needs a buffer of 13, and the
    // resize afterwards removes the NUL again.
    std::wstring name(length + 1, L'\0');
    ::DragQueryFileW(drop, i, name.data(), length + 1);
    name.resize(length);
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    // A folder is not taken, only a file.
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
      file = name;
  }
  ::DragFinish(drop);
  // Asked again here, because a drop may already be on its way when Run turns dropping off.
  if (!file.empty() && !port_.inCommand())
    OpenFile(file);
}

void FrmBill::OnDpiChanged(int dpi, const RECT& suggested) {
  // Set first, since CreateFonts and every Scale read it. The suggested place moves the window on
  // the new monitor, and LayOut then corrects its size without moving it.
  dpi_ = dpi;
  CreateFonts();
  ::SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  LayOut();
  ::RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void FrmBill::OnFontsChanged() {
  CreateFonts();
  LayOut();
  for (const HWND window : {hwnd_, info_})
    ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

LRESULT CALLBACK FrmBill::RecordsKeyProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR, DWORD_PTR) {
  switch (message) {
    case WM_CHAR:
      // Backspace and the digits reach the box; every other typed key is discarded, the
      // control characters of the paste and cut shortcuts included.
      if (wParam != VK_BACK && (wParam < L'0' || wParam > L'9'))
        return 0;
      break;
    case WM_KEYDOWN: {
      const bool control = ::GetKeyState(VK_CONTROL) < 0;
      const bool shift = ::GetKeyState(VK_SHIFT) < 0;
      // Shift+Insert and Shift+Delete paste and cut without producing a WM_CHAR, so they must be
      // stopped at the key itself. Ctrl+O and the other shortcuts still work, as PreTranslate
      // takes them earlier.
      if (control || (shift && (wParam == VK_INSERT || wParam == VK_DELETE)))
        return 0;
      break;
    }
    default:
      break;
  }
  return ::DefSubclassProc(hwnd, message, wParam, lParam);
}

// Every command that works on the state goes through here. The delimiter is read first so that the
// command sees what the box shows, and the values are shown only after EndCommand.
template <typename Command>
void FrmBill::Run(Command command) {
  TakeDelimiterText();
  // No file is taken while a command runs: Explorer shows that a drop is refused, rather than
  // handing the drop over once the run has ended.
  ::DragAcceptFiles(hwnd_, FALSE);
  port_.BeginCommand();
  command(state_);
  port_.EndCommand();
  ::DragAcceptFiles(hwnd_, TRUE);
  ShowValues();
}

// Reads the box itself, because a selection set by CB_SETCURSEL sends no notification.
void FrmBill::TakeDelimiterText() {
  state_.window.combo1 = Utf8(WindowText(Control("Combo1")));
}

void FrmBill::Proceed() {
  varnex::Outcome outcome = varnex::Outcome::Stopped;
  // The old link goes before the run, so a run that does not reach its end leaves none behind.
  LinkOutputFolder(std::wstring());
  Run([&outcome](RunState& state) { outcome = Modmain::RunExtraction(state); });
  if (!varnex::RanToItsEnd(outcome))
    return;
  // The folder the run wrote into: the output directory, or the single file's folder.
  LinkOutputFolder(state_.options.multiFile ? Wide(state_.outputDir)
                                            : FolderOf(FullPathOf(Wide(state_.outputPath))));
}

void FrmBill::GenerateReport() {
  varnex::Outcome outcome = varnex::Outcome::Stopped;
  Run([&outcome](RunState& state) { outcome = ModTaxil::RunTaxilReport(state); });
  // Becomes the label's tooltip; a report that did not finish clears the path of an earlier one.
  notes_[Control("lblRpt1")] =
      varnex::RanToItsEnd(outcome) ? FullPathOf(Wide(state_.reportPath)) : std::wstring();
}

void FrmBill::Browse(design::Page page) {
  const bool detail = page == design::Page::DetailBilling;
  const HWND box = Control(detail ? "txtIPF" : "txtIPF1");
  const std::optional<std::wstring> picked = filePicker(
      hwnd_, detail ? design::kDetailInputFilter : design::kTaxilInputFilter, WindowText(box));
  if (picked)
    ::SetWindowTextW(box, picked->c_str());  // its change handler takes the path
}

// Both the close box and the End command arrive here; the dialog and the open files are closed
// before the port is told to end the program.
void FrmBill::EndNow() {
  Modmain::CloseBasicInformation(state_);
  CloseAllFiles(state_);
  port_.EndProgram();
}

// Folder and note change together: the first governs the hand cursor and the click, the second the
// tooltip. An empty folder removes the link.
void FrmBill::LinkOutputFolder(const std::wstring& folder) {
  outputFolder_ = folder;
  notes_[Control("lbldir")] =
      folder.empty() ? std::wstring() : L"Click to open " + folder + L" in Explorer";
}

void FrmBill::OpenOutputFolder() {
  if (!OpenFolderInExplorer(port_.startProgram, outputFolder_)) {
    port_.ShowMessage(ModTaxil::NoProgramToShowText(Utf8(outputFolder_)), "",
                      MessageIcon::Information);
  }
}

}  // namespace varnex::win
