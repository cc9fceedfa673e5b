// The Win32 window varnex.exe, built for real and driven through its controls' messages
// (BM_CLICK, WM_SETTEXT, CB_SETCURSEL, key messages), with its message boxes, file-open dialog,
// program starter and end of the program recorded instead of shown or started. Its files are
// compared with those varnex-cli.exe writes for the same choices. Runs under Wine (its null
// display driver, tests/windows/README.md).
#include <windows.h>

#include <gtest/gtest.h>

#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/app_info.h"
#include "core/run_manifest.h"
#include "core/window_design.h"
#include "support/recording_port.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "switch_files/switch_file_builder.h"
#include "win/caption_fit.h"
#include "win/control_ids.h"
#include "win/file_pick_win.h"
#include "win/frm_bill_win.h"
#include "win/win_text.h"

namespace varnex::win {
namespace {

using varnex::testing::Message;
using varnex::testing::ReadFileBytes;
using varnex::testing::TempDir;
using varnex::testing::WriteFileBytes;

// The path is made absolute and normalised, which on Windows also turns every slash into a
// backslash, because tests compare a box's text and the window's input path with it character by
// character.
std::string Sample(const char* name) {
  return std::filesystem::absolute(std::filesystem::path(VARNEX_SOURCE_DIR) / "samples" / name)
      .lexically_normal()
      .string();
}

// Every file under `folder` but the inputs, by its path inside the folder, with its bytes; the
// manifest only by its name (it names the input's own path).
std::map<std::string, std::string> FilesUnder(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    // Directories are skipped, so an empty folder in one tree and not in the other goes unnoticed.
    // The inputs lie in the compared folders too and are told apart by their ending alone: an
    // output named .dat would be skipped with them.
    if (!entry.is_regular_file() || entry.path().extension() == ".dat")
      continue;
    // The relative path is the key, so two trees in different places compare equal:
    // gui\3-5-05_FDTIL\x.txt and cli\3-5-05_FDTIL\x.txt both become 3-5-05_FDTIL\x.txt.
    const std::string name = entry.path().lexically_relative(folder).string();
    // The fixed text still records that a manifest is there, so a manifest on one side only makes
    // the two maps differ.
    files[name] = entry.path().filename() == kManifestName ? "(manifest)"
                                                           : ReadFileBytes(entry.path().string());
  }
  return files;
}

// Whether Tab stops at the control: a box, a button or a check box, and of a pair of option
// buttons the selected one (Tab enters a pair there; the arrow keys move within it).
bool TabStopsAt(const design::Control& control, HWND hwnd) {
  switch (control.kind) {
    case design::Kind::Edit:
    case design::Kind::RecordsEdit:
    case design::Kind::Button:
    case design::Kind::CheckBox:
    case design::Kind::ComboBox:
      return true;
    case design::Kind::OptionButton:
      // The state is read from the live control, so the answer holds for the moment of the call. A
      // list built with this function goes stale once another button of the pair is selected.
      return ::SendMessageW(hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED;
    default:
      return false;
  }
}

// One call of the start-program hook, kept whether or not the test let the start succeed.
struct Started {
  std::wstring program;
  std::wstring commandLine;
};

// Fixture that owns a real window and replaces its outward calls with recorders. Tests act through
// Click, Type and Press, which send messages and return when the window has handled them, and then
// read the controls, the window's state and the recorded lists.
class FrmBillWinTest : public ::testing::Test {
 public:
  FrmBillWinTest() {
    // The message is recorded first and onMessage runs after it, still inside the window's call. A
    // test can therefore look at or disturb the window in the middle of a run, as the drop test
    // does.
    window.port().presentMessage = [this](const std::string& text, const std::string& title,
                                          MessageIcon icon) {
      messages.push_back({text, title, icon});
      if (onMessage)
        onMessage();
    };
    // The attempt is noted before the answer is given, so `started` also holds the programs that
    // failed to start, in the order they were tried.
    window.port().startProgram = [this](const std::wstring& program, const std::wstring& line) {
      started.push_back({program, line});
      return starts(program);
    };
    // Ending is only counted: the window and the test process live on, so one test can end the
    // program several times and compare the counts.
    window.port().endProgram = [this] { ++ends; };
    // An empty nextPick stands for a cancelled dialog. The value is not used up, so each later
    // Browse gets the same answer until the test changes it.
    window.filePicker = [this](HWND, std::string_view filter, const std::wstring&) {
      filters.emplace_back(filter);
      return nextPick;
    };
    // Shown only after the hooks are in place, so that nothing the window does from here on
    // reaches a real message box or program.
    window.Show();
  }
  // The body runs before the members are destroyed, so temp still names its drive here. The folder
  // has the same name in each test and lies outside temp, so one left behind would be met by the
  // next test that extracts.
  ~FrmBillWinTest() override {
    // The output folders of the multi-file runs lie at the root of the test's drive.
    std::error_code ignored;
    // The overload with an error code is used because an exception must not leave a destructor; a
    // folder that was never made is no error.
    std::filesystem::remove_all(temp.path().root_path() / "3-5-05_FDTIL", ignored);
  }

  // A missing name fails the test but does not stop it, since an ASSERT cannot be used in a
  // function that returns a value. The caller then goes on with a null handle.
  HWND Control(const char* name) {
    const HWND control = window.Control(name);
    EXPECT_NE(control, nullptr) << "no control " << name;
    return control;
  }
  // The message is sent, not posted: what the click sets off, a whole extraction included, is over
  // when this returns, so the checks can follow directly.
  void Click(const char* name) { ::SendMessageW(Control(name), BM_CLICK, 0, 0); }
  // WM_SETTEXT replaces the whole text and makes no key messages. Filtering of single keys is
  // therefore reached only through Press.
  void Type(const char* name, const std::string& text) {
    ::SendMessageW(Control(name), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Wide(text).c_str()));
  }
  std::string Text(const char* name) { return Utf8(WindowText(Control(name))); }
  bool Enabled(const char* name) { return ::IsWindowEnabled(Control(name)) != FALSE; }
  bool Checked(const char* name) {
    return ::SendMessageW(Control(name), BM_GETCHECK, 0, 0) == BST_CHECKED;
  }
  // Visibility is what counts: a Basic Information window that exists but is hidden is taken as
  // closed.
  bool DialogOpen() { return ::IsWindowVisible(window.basicInfoWindow()) != FALSE; }
  // A key message as the message loop hands it to the window, with Ctrl held or not.
  bool Press(HWND target, UINT message, WPARAM key, bool control = false) {
    // The thread's own key table is read and written back with only Ctrl changed, so the other
    // keys keep their state. The window can then ask for Ctrl as it would for a real key press.
    BYTE keys[256] = {};
    ::GetKeyboardState(keys);
    // The high bit of an entry means that the key is down.
    keys[VK_CONTROL] = control ? 0x80 : 0;
    ::SetKeyboardState(keys);
    // Bit 29 of lParam is the context code, which Windows sets when Alt is held. A mnemonic
    // arrives as WM_SYSCHAR with this bit, so no Alt entry is needed in the key table.
    MSG msg{target, message, key, message == WM_SYSCHAR ? (1 << 29) : 0, 0, {}};
    // Same order as a message loop: the window sees the message first, and only one it does not
    // take is translated and dispatched to the control.
    const bool taken = window.PreTranslate(msg);
    if (!taken) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    // Ctrl is let go again, or the next press would still look like a shortcut.
    keys[VK_CONTROL] = 0;
    ::SetKeyboardState(keys);
    // Tells whether the window itself took the key. The mnemonic test relies on it; a character
    // typed into a box is checked by the box's text instead.
    return taken;
  }

  std::vector<Message> messages;
  // Empty by default. When set, it runs after each recorded message, while the code that presented
  // the message is still waiting.
  std::function<void()> onMessage;
  std::vector<Started> started;
  // Decides by program path whether a start succeeds; by default each one does. Tests replace it
  // to make the window fall back to another viewer.
  std::function<bool(const std::wstring&)> starts = [](const std::wstring&) { return true; };
  int ends = 0;
  std::vector<std::string> filters;
  std::optional<std::wstring> nextPick;
  TempDir temp;
  // Declared last so that it is destroyed first: its hooks point at the lists above, which have to
  // outlive it.
  FrmBill window;
};

// Fixes the state the other tests start from: detail page, the even-numbered option button of each
// pair selected, and the boxes that belong to the other choices disabled.
TEST_F(FrmBillWinTest, StartsAsLoadedCentredWithTheDetailPageAndAFixedBorder) {
  EXPECT_EQ(Utf8(WindowText(window.hwnd())), "Call Data Record Extractor for OCB-283  ( 3.7.5 )");
  EXPECT_EQ(Text("lblVer"), "3.7.5");
  // rfind with position 0 can match only at the start of the text, so a result of 0 means that the
  // text begins with this prefix. The date behind it changes and is not compared.
  EXPECT_EQ(Text("lblRpt").rfind("DATE  : ", 0), 0u);
  EXPECT_EQ(window.currentTab(), kDetailTab);
  EXPECT_TRUE(::IsWindowVisible(Control("pageDetailBilling")));
  EXPECT_FALSE(::IsWindowVisible(Control("pageTaxilReport")));
  EXPECT_FALSE(DialogOpen());
  // The client area is measured, not the outer window, because the width of the border and the
  // height of the title bar depend on the system.
  RECT client{};
  ::GetClientRect(window.hwnd(), &client);
  // Design sizes are in pixels at 96 DPI, and MulDiv scales and rounds them. At 96 DPI the width
  // stays 587; at 120 DPI it is 587 × 120 / 96 = 733.75, rounded to 734.
  EXPECT_EQ(client.right, ::MulDiv(587, window.dpi(), 96));
  EXPECT_EQ(client.bottom, ::MulDiv(505, window.dpi(), 96));
  const LONG style = ::GetWindowLongW(window.hwnd(), GWL_STYLE);
  EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
  EXPECT_NE(::SendMessageW(window.hwnd(), WM_GETICON, ICON_SMALL, 0), 0);

  for (const char* on : {"rad0", "rad2", "rad4", "rad6"})
    EXPECT_TRUE(Checked(on)) << on;
  for (const char* off : {"rad1", "rad3", "rad5", "rad7"})
    EXPECT_FALSE(Checked(off)) << off;
  // These belong to choices not selected at the start, and cmdVRF1 stays off until there is a
  // report to view. The enabling tests below switch most of the others on by clicking their option
  // buttons.
  for (const char* off : {"txtSingFile", "lblSOPF", "Combo1", "lblCombo", "txtRec", "lblRec",
                          "txtCgID", "txtCdID", "lblCgID", "lblCdID", "cmdVRF1"})
    EXPECT_FALSE(Enabled(off)) << off;
  EXPECT_TRUE(Enabled("rad4"));
  EXPECT_TRUE(Enabled("rad5"));
  EXPECT_EQ(Text("txtSingFile"), "C:\\Report.txt");
  EXPECT_EQ(Text("txtOPF1"), "C:\\Report.txt");
  EXPECT_EQ(Text("txtRec"), "65000");
  EXPECT_EQ(Text("Combo1"), "Comma");
  EXPECT_TRUE(Checked("optData4"));
  EXPECT_FALSE(Checked("optData1"));
  EXPECT_TRUE(Checked("chkCD1"));
  EXPECT_FALSE(Checked("chkHFT1"));
}

// Every control of the design stands at its design place on its page, with its caption, Tab
// goes through them in the design's order (entering each pair of option buttons at its selected
// button, as Windows does), and each box with a label follows it, which is
// where a screen reader takes the box's name from.
TEST_F(FrmBillWinTest, ControlsStandWhereTheDesignPutsThemInItsTabOrder) {
  for (const design::Page page : {design::Page::DetailBilling, design::Page::TaxilReport,
                                  design::Page::About, design::Page::BasicInformation}) {
    std::vector<HWND> focusable;
    for (const design::Control& control : design::ControlsOf(page)) {
      // A control without a name cannot be looked up by Control(). The licence line, checked at
      // the end, is found by its text instead.
      if (*control.name == '\0')
        continue;
      const HWND hwnd = Control(control.name);
      if (control.kind != design::Kind::StatusLabel && control.kind != design::Kind::ComboBox) {
        // GetWindowRect gives screen coordinates, while design places count from the page. Both
        // corners of the rectangle are mapped into the parent's client area before they are
        // compared.
        RECT place{};
        ::GetWindowRect(hwnd, &place);
        ::MapWindowPoints(nullptr, ::GetParent(hwnd), reinterpret_cast<POINT*>(&place), 2);
        const design::Rect designed = design::PlaceInPage(control);
        EXPECT_EQ(place.left, ::MulDiv(designed.x, window.dpi(), 96)) << control.name;
        EXPECT_EQ(place.top, ::MulDiv(designed.y, window.dpi(), 96)) << control.name;
        // The width is scaled by itself, not taken between two scaled edges, and the two can
        // differ by a pixel. At 120 DPI, x 1 and width 1 scale to 1 and 1, which ends at 2, while
        // the edge 1 + 1 would scale to 2.5, rounded to 3.
        EXPECT_EQ(place.right - place.left, ::MulDiv(designed.width, window.dpi(), 96))
            << control.name;
      }
      // A label that has a `text` is not held to its caption, so it is left out here; of the
      // labels, only those without one are compared.
      const bool captioned = control.kind == design::Kind::Button ||
                             control.kind == design::Kind::CheckBox ||
                             control.kind == design::Kind::OptionButton ||
                             (control.kind == design::Kind::Label && control.text == nullptr);
      if (captioned) {
        EXPECT_EQ(Utf8(WindowText(hwnd)), control.caption) << control.name;
      }
      // The label has to be the sibling directly before the box. One that merely stands somewhere
      // earlier fails, since a screen reader takes the name from the nearest one.
      if (control.buddy != nullptr) {
        EXPECT_EQ(::GetWindow(hwnd, GW_HWNDPREV), Control(control.buddy)) << control.name;
        EXPECT_EQ(Utf8(WindowText(Control(control.buddy))), design::AccessibleName(control));
      }
      if (TabStopsAt(control, hwnd))
        focusable.push_back(hwnd);
    }
    if (focusable.empty())
      continue;  // the About page
    HWND at = focusable.front();
    for (std::size_t i = 1; i < focusable.size(); ++i) {
      // Every control enabled, so that Tab stops at each.
      ::EnableWindow(focusable[i], TRUE);
    }
    // The walk follows the sibling order and stops at WS_TABSTOP, without asking Windows for the
    // next Tab stop. If the unselected button of a pair carried that style, it would turn up here
    // in place of the next expected control.
    for (std::size_t i = 1; i < focusable.size(); ++i) {
      at = ::GetWindow(at, GW_HWNDNEXT);
      while (at != nullptr && !(::GetWindowLongW(at, GWL_STYLE) & WS_TABSTOP))
        at = ::GetWindow(at, GW_HWNDNEXT);
      EXPECT_EQ(at, focusable[i]) << "Tab after the control " << i - 1 << " of page "
                                  << static_cast<int>(page);
    }
  }
  // The licence line of the About page.
  EXPECT_TRUE(::FindWindowExW(Control("pageAbout"), nullptr, WC_STATICW,
                              L"(C) The Varnex authors. MIT licence: see LICENSE.") != nullptr);
}

// Tab itself, as the message loop hands it to the window, goes through each page in the design's
// order, past the disabled controls and into each pair of option buttons at its selected one.
TEST_F(FrmBillWinTest, TabKeyGoesThroughEachPageInTheDesignsOrder) {
  for (const auto& [page, tab] : {std::pair{design::Page::DetailBilling, kDetailTab},
                                  std::pair{design::Page::TaxilReport, kTaxilTab}}) {
    // The page has to be shown before the list is built, since the focus is set on its controls
    // next and a hidden control cannot be tabbed to.
    window.SelectTab(tab);
    std::vector<HWND> expected;
    for (const design::Control& control : design::ControlsOf(page)) {
      if (*control.name == '\0')
        continue;
      const HWND hwnd = Control(control.name);
      if (TabStopsAt(control, hwnd) && ::IsWindowEnabled(hwnd))
        expected.push_back(hwnd);
    }
    // Guards the rest: with an empty list, front() would be undefined, and with a very short one
    // the loop would prove little.
    ASSERT_GT(expected.size(), 10u);
    ::SetFocus(expected.front());
    ASSERT_EQ(::GetFocus(), expected.front());
    // One press more than there are steps between the controls: at i = size the index i % size is
    // 0, so the last Tab has to wrap round to the first control.
    for (std::size_t i = 1; i <= expected.size(); ++i) {
      Press(::GetFocus(), WM_KEYDOWN, VK_TAB);
      // The combo box's own edit takes the focus for it.
      HWND focus = ::GetFocus();
      // With the focus in the combo box's inner edit, its parent is the control in the list. The
      // next Tab is still sent to the inner edit, as real input would be.
      if (::GetParent(focus) == expected[i % expected.size()])
        focus = ::GetParent(focus);
      EXPECT_EQ(focus, expected[i % expected.size()]) << "Tab " << i << " on page " << tab;
    }
  }
}

// The clicks are made in the listed order on a freshly loaded window. Only the controls named in
// the lists are checked, so a case says nothing about the others.
struct EnablingCase {
  const char* name;
  std::vector<const char*> clicks;
  std::vector<const char*> checked;
  std::vector<const char*> enabled;
  std::vector<const char*> disabled;
};
// GoogleTest finds this overload by the type's namespace and prints the name; without it a
// parameter is shown as raw bytes.
void PrintTo(const EnablingCase& c, std::ostream* out) {
  *out << c.name;
}

class EnablingTest : public FrmBillWinTest, public ::testing::WithParamInterface<EnablingCase> {};

TEST_P(EnablingTest, ClicksApplyTheEnablingRules) {
  for (const char* button : GetParam().clicks)
    Click(button);
  for (const char* on : GetParam().checked)
    EXPECT_TRUE(Checked(on)) << on;
  for (const char* on : GetParam().enabled)
    EXPECT_TRUE(Enabled(on)) << on;
  for (const char* off : GetParam().disabled)
    EXPECT_FALSE(Enabled(off)) << off;
}

// Order matters in these cases. In the first, rad5 is selected and rad1 then moves the choice back
// to rad4 and disables the pair; in the last, rad1 has already disabled the pair, so the click on
// rad5 changes nothing and rad4 stays selected.
INSTANTIATE_TEST_SUITE_P(
    Clicks, EnablingTest,
    ::testing::Values(
        EnablingCase{"SingleFileMovesFileChangeToDatewise",
                     {"rad5", "rad1"},
                     {"rad1", "rad4"},
                     {"txtSingFile", "lblSOPF"},
                     {"rad4", "rad5", "txtRec"}},
        EnablingCase{"MultiFileAgainEnablesThePair",
                     {"rad1", "rad0"},
                     {"rad0", "rad4"},
                     {"rad4", "rad5"},
                     {"txtSingFile", "txtRec"}},
        EnablingCase{"DelimitedSelectedNoOfRecords",
                     {"rad3", "rad7", "rad5"},
                     {"rad3", "rad7", "rad5"},
                     {"Combo1", "lblCombo", "txtCgID", "txtCdID", "lblCgID", "txtRec", "lblRec"},
                     {"txtSingFile"}},
        EnablingCase{"ADisabledButtonTakesNoClick", {"rad1", "rad5"}, {"rad4"}, {}, {"txtRec"}}),
    [](const ::testing::TestParamInfo<EnablingCase>& info) { return info.param.name; });

TEST_F(FrmBillWinTest, RecordsBoxTakesOnlyDigitsAndBackspaceFromTheKeyboard) {
  // txtRec is disabled at the start; rad5 switches it on. The caret is then put behind the fifth
  // character of 65000, so that a typed 7 gives 650007 and not a number with the 7 in front.
  Click("rad5");
  const HWND box = Control("txtRec");
  ::SetFocus(box);
  ::SendMessageW(box, EM_SETSEL, 5, 5);
  // 0x16 is the character that Ctrl+V produces, so a paste from the keyboard is refused here along
  // with letters and signs.
  for (const WPARAM key : {WPARAM('a'), WPARAM('-'), WPARAM('.'), WPARAM(' '), WPARAM(0x16)})
    Press(box, WM_CHAR, key);
  EXPECT_EQ(Text("txtRec"), "65000");
  Press(box, WM_CHAR, '7');
  EXPECT_EQ(Text("txtRec"), "650007");
  // The number in the state follows each key at once, not only when the box loses the focus.
  EXPECT_EQ(window.state().recordsPerFile, 650007);
  Press(box, WM_CHAR, VK_BACK);
  EXPECT_EQ(Text("txtRec"), "65000");
  // Text that arrives otherwise is taken only when it is a number that fits.
  Type("txtRec", "12x");
  EXPECT_EQ(Text("txtRec"), "65000");
  // An emptied box counts as 0 and shows it, while text that is no number puts the former value
  // back.
  Type("txtRec", "");
  EXPECT_EQ(Text("txtRec"), "0");
  EXPECT_EQ(window.state().recordsPerFile, 0);
}

TEST_F(FrmBillWinTest, BrowseAsksWithEachPagesFilterAndACancelKeepsTheBox) {
  static const wchar_t kExpected[] =
      L"Billing Data Files( file000?.dat )\0file000?.dat\0All Data Files ( *.dat )\0*.dat\0All "
      L"Files ( *.* )\0*.*\0";
  // The array is taken by its size because the text has zeros inside. That size includes the
  // literal's own closing zero, which together with the written one gives the double zero that
  // ends a filter list.
  EXPECT_EQ(DialogFilterOf(design::kDetailInputFilter),
            std::wstring(kExpected, std::size(kExpected)));
  // nextPick is still empty, so the first Browse is a cancel and the typed name has to survive it.
  Type("txtIPF", "typed.dat");
  Click("cmdBrowse");
  EXPECT_EQ(Text("txtIPF"), "typed.dat");
  window.SelectTab(kTaxilTab);
  nextPick = L"D:\\picked\\file0001.dat";
  Press(Control("txtIPF1"), WM_KEYDOWN, 'O', true);  // Ctrl+O browses on the page shown
  EXPECT_EQ(Text("txtIPF1"), "D:\\picked\\file0001.dat");
  EXPECT_EQ(window.state().inputPath, "D:\\picked\\file0001.dat");
  EXPECT_EQ(filters, (std::vector<std::string>{std::string(design::kDetailInputFilter),
                                               std::string(design::kTaxilInputFilter)}));
}

// A whole extraction of the bundled sample: the same choices made in the window and given to
// varnex-cli.exe write the same files.
struct ExtractionCase {
  // `choose` and `cliOptions` must describe the same choices, one by clicks and one by arguments.
  // Each gets the folder of its own side, so that a file named in the options lands in the tree
  // that is compared.
  const char* name;
  std::function<void(FrmBillWinTest&, const std::string& folder)> choose;
  std::function<std::vector<std::string>(const std::string& folder)> cliOptions;
};
void PrintTo(const ExtractionCase& c, std::ostream* out) {
  *out << c.name;
}

class ExtractionTest : public FrmBillWinTest,
                       public ::testing::WithParamInterface<ExtractionCase> {};

TEST_P(ExtractionTest, WritesTheFilesVarnexCliWrites) {
  const ExtractionCase& c = GetParam();
  const std::filesystem::path gui = temp.path() / "gui";
  const std::filesystem::path cli = temp.path() / "cli";
  std::filesystem::create_directories(gui);
  std::filesystem::create_directories(cli);
  // Each side works on its own copy of the sample, so that whatever is written beside the input
  // stays apart.
  for (const auto& folder : {gui, cli})
    std::filesystem::copy_file(Sample("file0001.dat"), folder / "file0001.dat");

  Type("txtIPF", (gui / "file0001.dat").string());
  c.choose(*this, gui.string());
  // cmdGO only opens Basic Information; the extraction starts with Command1, and it is over when
  // that click returns.
  Click("cmdGO");
  ASSERT_TRUE(DialogOpen());
  EXPECT_EQ(Utf8(WindowText(Control("lblBasInfo4"))), "Detail Billing");
  Click("Command1");
  EXPECT_FALSE(DialogOpen());
  // Exactly one message: the sample is complete, so a warning behind the summary would be a
  // failure.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].title, "Data Extraction Completed");
  EXPECT_EQ(messages[0].icon, MessageIcon::Information);
  EXPECT_FALSE(window.port().hourglass());
  EXPECT_EQ(Text("lblProgress"), "");

  // The multi-file modes write at the root of the drive: the window's folder is moved beside
  // its input before varnex-cli.exe makes its own.
  const std::filesystem::path drive = temp.path().root_path();
  const std::filesystem::path folder = drive / "3-5-05_FDTIL";
  // Read from the window's state, so a case need not say whether it writes to the root of the
  // drive or beside its input.
  const bool multiFile = window.state().options.multiFile;
  if (multiFile) {
    EXPECT_EQ(Text("lbldir"), "Report Files Available in  " + folder.string() + "  Directory");
    std::filesystem::rename(folder, gui / "3-5-05_FDTIL");
  }
  std::vector<std::string> arguments = {"extract", (cli / "file0001.dat").string()};
  for (const std::string& option : c.cliOptions(cli.string()))
    arguments.push_back(option);
  ASSERT_EQ(varnex::testing::RunProgram(VARNEX_CLI_PATH, arguments).exitCode, 0);
  if (multiFile)
    std::filesystem::rename(folder, cli / "3-5-05_FDTIL");
  const auto written = FilesUnder(gui);
  // Without this check two empty trees would compare equal, and a run that wrote nothing on either
  // side would pass.
  EXPECT_FALSE(written.empty());
  EXPECT_EQ(written, FilesUnder(cli));
}

INSTANTIATE_TEST_SUITE_P(
    Choices, ExtractionTest,
    ::testing::Values(
        ExtractionCase{"MultiFileDatewiseFixedWidth", [](FrmBillWinTest&, const std::string&) {},
                       [](const std::string&) { return std::vector<std::string>{}; }},
        ExtractionCase{"NoOfRecordsDelimitedSemicolonPickedSelectedCalling",
                       [](FrmBillWinTest& self, const std::string&) {
                         // The option buttons come before the boxes they enable: rad5 before
                         // txtRec, rad7 before txtCgID.
                         self.Click("rad5");
                         self.Type("txtRec", "40");
                         self.Click("rad3");
                         ::SendMessageW(self.Control("Combo1"), CB_SETCURSEL, 3, 0);
                         self.Click("rad7");
                         self.Type("txtCgID", "2");
                       },
                       [](const std::string&) {
                         // Semicolon has to be entry 3 of the list, counted from 0, since that is
                         // what the window's side selects by index.
                         return std::vector<std::string>{
                             "--records", "40", "--delimited", "--delimiter", "Semicolon",
                             "--calling", "2"};
                       }},
        ExtractionCase{"SingleFileTypedDelimiterOtherFieldsCalledFilter",
                       [](FrmBillWinTest& self, const std::string& folder) {
                         self.Click("rad1");
                         self.Type("txtSingFile", folder + "\\single.txt");
                         self.Click("rad3");
                         self.Type("Combo1", "tab");  // stays the three letters
                         self.Click("rad7");
                         self.Type("txtCdID", "0");
                         // Each click turns a box over. optData4 is ticked at the start and goes
                         // off, optData1 goes on, and optData13 goes off, which is why the field
                         // list for varnex-cli.exe has 1 but neither 4 nor 13.
                         for (const char* box : {"optData1", "optData4", "optData13"})
                           self.Click(box);
                       },
                       [](const std::string& folder) {
                         return std::vector<std::string>{"--single",
                                                         folder + "\\single.txt",
                                                         "--delimited",
                                                         "--delimiter",
                                                         "tab",
                                                         "--called",
                                                         "0",
                                                         "--fields",
                                                         "1,5,6,8,12,14,15"};
                       }}),
    [](const ::testing::TestParamInfo<ExtractionCase>& info) { return info.param.name; });

// A copy with a bad sector (block 1 of five blank): the summary, then the warning box that says
// where and how much was lost.
TEST_F(FrmBillWinTest, CopyWithAHoleShowsTheSummaryThenItsWarningBox) {
  const std::string input = (temp.path() / "file0001.dat").string();
  // 200 calls and the end record make 201 records. At 48 to a block they fill four blocks (192)
  // and put 9 into a fifth. The blanked bytes start at 928 + 2052 = 2980, the offset the warning
  // names, and cover block 1 with its 48 calls.
  std::vector<varnex::switch_files::CallRecordSpec> records(200);
  records.push_back(varnex::switch_files::CallRecordSpec::EndOfData());
  WriteFileBytes(input, varnex::switch_files::WithBlankBytes(
                            varnex::switch_files::BuildDetailFile({}, records), 928 + 2052, 2048));
  Type("txtIPF", input);
  Click("cmdGO");
  ASSERT_TRUE(DialogOpen());
  Click("Command1");
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].title, "Data Extraction Completed");
  EXPECT_EQ(messages[1], (Message{input + ": 1 damaged stretches, 1 blocks, up to 48 calls "
                                          "missing; the first at blocks 1-1, offset 2980",
                                  "WARNING", MessageIcon::Exclamation}));
}

TEST_F(FrmBillWinTest, TaxilReportIsVarnexClisAndViewReportFileStartsWriteThenTheOthers) {
  const std::string report = temp.File("report.txt");
  const std::string cliReport = temp.File("cli-report.txt");
  window.SelectTab(kTaxilTab);
  Type("txtIPF1", Sample("taxil0001.dat"));
  Type("txtOPF1", report);
  // chkHFT1 is off at the start. With it ticked the report has the nine columns that
  // varnex-cli.exe is given by name below.
  Click("chkHFT1");
  Click("cmdGO1");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].title, "DONE");
  EXPECT_TRUE(Enabled("cmdVRF1"));
  EXPECT_EQ(Text("lblRpt1").rfind("Data Type  : Taxil", 0), 0u);
  // The tooltip is searched for the whole path, since the line itself may be too narrow to show
  // it.
  EXPECT_NE(window.ToolTipOf(Control("lblRpt1")).find(Wide(report)), std::wstring::npos);
  ASSERT_EQ(varnex::testing::RunProgram(VARNEX_CLI_PATH,
                                        {"taxil", Sample("taxil0001.dat"), cliReport, "--columns",
                                         "HEAD_FN,DATE,TIME,CIRCUIT_ID,COUNTER_1,COUNTER_2,"
                                         "COUNTER_3,COUNTER_4,EXTRA_INFO"})
                .exitCode,
            0);
  EXPECT_EQ(ReadFileBytes(report), ReadFileBytes(cliReport));

  Click("cmdVRF1");
  // One start only: the first program that starts ends the search for a viewer.
  ASSERT_EQ(started.size(), 1u);
  // Only the file name is compared, because the program may be given with its folder; the command
  // line holds the bare name.
  EXPECT_EQ(std::filesystem::path(started[0].program).filename(), "write.exe");
  EXPECT_EQ(started[0].commandLine, L"\"write.exe\" \"" + Wide(report) + L"\"");

  // Without WordPad the next viewers are tried; the report's own name is never started.
  started.clear();
  starts = [](const std::wstring& program) {
    return std::filesystem::path(program).filename() != "write.exe";
  };
  Click("cmdVRF1");
  ASSERT_EQ(started.size(), 2u);
  EXPECT_NE(started[1].program, Wide(report));
  // Still the one message of the report itself: falling back to another viewer is silent.
  EXPECT_EQ(messages.size(), 1u);

  started.clear();
  starts = [](const std::wstring&) { return false; };
  Click("cmdVRF1");
  // A lower bound, so that viewers can be added to the list without changing the test.
  EXPECT_GE(started.size(), 2u);
  for (const Started& tried : started)
    EXPECT_NE(tried.commandLine.find(L" \"" + Wide(report) + L"\""), std::wstring::npos);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1],
            (Message{"No program to show " + report + " was found", "", MessageIcon::Information}));

  // A report named from the current folder reaches the viewer as its full path, so that a name
  // like "/p" is never an option of the viewer's (print).
  started.clear();
  starts = [](const std::wstring&) { return true; };
  // The current folder belongs to the whole process. It is changed before the click, which is when
  // the relative name is resolved, and put back before the checks, so that a failed ASSERT cannot
  // leave later tests in a folder that is being removed.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(temp.path());
  Type("txtOPF1", "/p");
  Click("cmdVRF1");
  std::filesystem::current_path(before);
  ASSERT_EQ(started.size(), 1u);
  const std::wstring& line = started[0].commandLine;
  EXPECT_EQ(line.rfind(L"\"write.exe\" \"", 0), 0u) << line;
  // "/p" has a root but no drive, so it resolves to something like C:\p. The last four characters
  // of the line are then the colon, the backslash, the p and the closing quote.
  EXPECT_EQ(line.substr(line.size() - 4), L":\\p\"") << line;  // the root of a drive
}

TEST_F(FrmBillWinTest, OutputLocationLineOpensItsFolderInExplorer) {
  std::filesystem::copy_file(Sample("file0001.dat"), temp.path() / "file0001.dat");
  Type("txtIPF", temp.File("file0001.dat"));
  Click("cmdGO");
  Click("Command1");
  const std::wstring folder = Wide((temp.path().root_path() / "3-5-05_FDTIL").string());
  // The line is no button, so BM_CLICK would do nothing; a press and a release of the mouse are
  // sent in its place.
  const HWND line = Control("lbldir");
  EXPECT_EQ(window.ToolTipOf(line).find(L"Click to open " + folder + L" in Explorer"), 0u);
  ::SendMessageW(line, WM_LBUTTONDOWN, MK_LBUTTON, 0);
  ::SendMessageW(line, WM_LBUTTONUP, 0, 0);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(std::filesystem::path(started[0].program).filename(), "explorer.exe");
  EXPECT_EQ(started[0].commandLine, L"\"explorer.exe\" \"" + folder + L"\"");
}

// Bad input gets the messages it gets on Linux, and nothing is written over.
struct RefusalCase {
  // `dialog` tells where the refusal comes: false when cmdGO itself refuses, true when Basic
  // Information still opens and the message follows on Proceed. An expected icon of None means
  // that the icon is not compared.
  const char* name;
  std::function<std::string(FrmBillWinTest&)> prepare;  // the input path
  std::function<Message(const std::string& input)> expected;
  bool dialog;
};
void PrintTo(const RefusalCase& c, std::ostream* out) {
  *out << c.name;
}

class RefusalTest : public FrmBillWinTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusalTest, ShowsTheMessageOfLinuxAndWritesNothingOver) {
  // The preparation runs first because it makes the files and returns the path to type; the
  // expected message is built from that same path.
  const std::string input = GetParam().prepare(*this);
  Type("txtIPF", input);
  Click("cmdGO");
  EXPECT_EQ(DialogOpen(), GetParam().dialog);
  if (DialogOpen())
    Click("Command1");
  ASSERT_FALSE(messages.empty());
  const Message expected = GetParam().expected(input);
  // The last message is the one compared, since an incomplete input shows its summary before the
  // warning.
  EXPECT_EQ(messages.back().text, expected.text);
  EXPECT_EQ(messages.back().title, expected.title);
  if (expected.icon != MessageIcon::None) {
    EXPECT_EQ(messages.back().icon, expected.icon);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, RefusalTest,
    ::testing::Values(
        RefusalCase{"NoInputSelected", [](FrmBillWinTest&) { return std::string(); },
                    [](const std::string&) {
                      return Message{"No Input File Selected", "ERROR", MessageIcon::Critical};
                    },
                    false},
        RefusalCase{
            "FolderThatDoesNotExist",
            [](FrmBillWinTest& self) { return self.temp.File("none\\file0001.dat"); },
            [](const std::string& input) {
              return Message{input + " is not Accessible", "ERROR", MessageIcon::Information};
            },
            false},
        RefusalCase{"OutputFolderHoldsFilesOfAnUnknownRun",
                    [](FrmBillWinTest& self) {
                      std::filesystem::copy_file(Sample("file0001.dat"),
                                                 self.temp.path() / "file0001.dat");
                      const auto folder = self.temp.path().root_path() / "3-5-05_FDTIL";
                      std::filesystem::create_directories(folder);
                      // A file without a manifest beside it is what makes the folder that of an
                      // unknown run.
                      WriteFileBytes((folder / "Det_05-5-1.txt").string(), "not ours\r\n");
                      return self.temp.File("file0001.dat");
                    },
                    [](const std::string& input) {
                      const auto folder = std::filesystem::path(input).root_path() / "3-5-05_FDTIL";
                      return Message{
                          folder.string() + " holds files of an unknown run; move them away first",
                          "ERROR", MessageIcon::None};
                    },
                    true},
        RefusalCase{
            "IncompleteInputWarnsAfterTheSummary",
            [](FrmBillWinTest& self) {
              const std::string input = self.temp.File("cut.dat");
              // Sixty records and no EndOfData() behind them, unlike the file of the damaged-copy
              // test, so the run reaches the end of the file without having met the end of the
              // data.
              WriteFileBytes(input, varnex::switch_files::BuildDetailFile(
                                        {}, std::vector<varnex::switch_files::CallRecordSpec>(60)));
              return input;
            },
            [](const std::string& input) { return varnex::testing::NoEndOfDataWarning(input); },
            true}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

TEST_F(FrmBillWinTest, RefusedFolderKeepsTheFileThatWasThere) {
  std::filesystem::copy_file(Sample("file0001.dat"), temp.path() / "file0001.dat");
  const auto folder = temp.path().root_path() / "3-5-05_FDTIL";
  std::filesystem::create_directories(folder);
  WriteFileBytes((folder / "Det_05-5-1.txt").string(), "not ours\r\n");
  Type("txtIPF", temp.File("file0001.dat"));
  Click("cmdGO");
  Click("Command1");
  EXPECT_EQ(ReadFileBytes((folder / "Det_05-5-1.txt").string()), "not ours\r\n");
  // The refused run must not leave a manifest either: the folder stays as it was found.
  EXPECT_FALSE(std::filesystem::exists(folder / kManifestName));
}

TEST_F(FrmBillWinTest, FileArgumentLandsInTheBoxOfItsTabAndNothingRuns) {
  // The TAXIL file comes first because the window starts on the detail page: each of the two calls
  // then has to change the tab.
  window.OpenFile(Wide(Sample("taxil0001.dat")));
  EXPECT_EQ(window.currentTab(), kTaxilTab);
  EXPECT_EQ(Text("txtIPF1"), Sample("taxil0001.dat"));
  EXPECT_EQ(window.state().inputPath, Sample("taxil0001.dat"));
  window.OpenFile(Wide(Sample("file0001.dat")));
  EXPECT_EQ(window.currentTab(), kDetailTab);
  EXPECT_EQ(Text("txtIPF"), Sample("file0001.dat"));
  EXPECT_TRUE(messages.empty());
  EXPECT_FALSE(DialogOpen());
}

// A drop of `paths` as Explorer hands it over.
HDROP DropOf(const std::vector<std::wstring>& paths) {
  // A drop is a DROPFILES header followed by the names, each closed by a zero, and one more zero
  // behind the last. Two names of 4 characters take 4 + 1 + 4 + 1 + 1 = 11 wide characters, 22
  // bytes behind the header.
  std::wstring names;
  for (const std::wstring& path : paths)
    names += path + L'\0';
  names += L'\0';
  const std::size_t bytes = sizeof(DROPFILES) + names.size() * sizeof(wchar_t);
  // GHND gives movable memory filled with zeros, so the drop point and the other header fields not
  // set below are 0. By the Win32 convention the window that receives the drop releases the memory
  // with DragFinish, so the tests do not free it.
  const HGLOBAL memory = ::GlobalAlloc(GHND, bytes);
  auto* drop = static_cast<DROPFILES*>(::GlobalLock(memory));
  // The offset of the first name from the start of the block, not a pointer.
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = TRUE;
  std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), names.data(),
              names.size() * sizeof(wchar_t));
  ::GlobalUnlock(memory);
  return static_cast<HDROP>(memory);
}

TEST_F(FrmBillWinTest, DroppedFileIsTakenAndADroppedFolderIsNot) {
  // The folder is dropped alone first and must change nothing. In the second drop it stands before
  // a file, which shows that it is passed over and does not end the search.
  const std::wstring folder = Wide(temp.path().string());
  ::SendMessageW(window.hwnd(), WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf({folder})), 0);
  EXPECT_EQ(Text("txtIPF"), "");
  ::SendMessageW(window.hwnd(), WM_DROPFILES,
                 reinterpret_cast<WPARAM>(DropOf({folder, Wide(Sample("taxil0001.dat"))})), 0);
  EXPECT_EQ(window.currentTab(), kTaxilTab);
  EXPECT_EQ(Text("txtIPF1"), Sample("taxil0001.dat"));
  EXPECT_TRUE(messages.empty());
}

TEST_F(FrmBillWinTest, NothingIsTakenFromADropDuringARun) {
  // Reads the window style that Explorer looks at before it offers a drop.
  auto acceptsFiles = [this] {
    return (::GetWindowLongW(window.hwnd(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES) != 0;
  };
  std::filesystem::copy_file(Sample("file0001.dat"), temp.path() / "file0001.dat");
  Type("txtIPF", temp.File("file0001.dat"));
  Click("cmdGO");
  ASSERT_TRUE(DialogOpen());
  EXPECT_TRUE(acceptsFiles());
  bool refused = false;
  onMessage = [&] {  // the summary, while the run still holds the window
    // Only noted here and checked after the run. The drop is then sent all the same, because a
    // message already under way would arrive despite the missing style.
    refused = !acceptsFiles();
    ::SendMessageW(window.hwnd(), WM_DROPFILES,
                   reinterpret_cast<WPARAM>(DropOf({Wide(Sample("taxil0001.dat"))})), 0);
  };
  Click("Command1");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(refused);
  // Drops have to be accepted again once the run is over, and the three checks after this one show
  // that the drop sent during the run left box, tab and input path alone.
  EXPECT_TRUE(acceptsFiles());
  EXPECT_EQ(Text("txtIPF1"), "");
  EXPECT_EQ(window.currentTab(), kDetailTab);
  EXPECT_EQ(window.state().inputPath, temp.File("file0001.dat"));
}

// Alt and the underlined letter of a caption click that control on the page shown, never the
// control of another page with the same letter ("Browse" and "Cancel" are on both).
TEST_F(FrmBillWinTest, EveryMnemonicClicksItsOwnControlOnThePageShown) {
  for (const auto& [page, tab] : {std::pair{design::Page::DetailBilling, kDetailTab},
                                  std::pair{design::Page::TaxilReport, kTaxilTab}}) {
    window.SelectTab(tab);
    std::set<char> letters;
    // A check box of the page gets the key, not a text box, so the letter cannot be taken as
    // typing.
    const HWND keyboard = Control(tab == kDetailTab ? "optData1" : "chkHFT1");
    for (const design::Control& control : design::ControlsOf(page)) {
      const char letter = design::MnemonicOf(control.caption != nullptr ? control.caption : "");
      if (letter == 0)
        continue;
      // insert() reports false for a letter already in the set. The set is new for each page, so
      // the same letter may be used on both pages.
      EXPECT_TRUE(letters.insert(letter).second) << "two controls on a page take Alt+" << letter;
      if (control.kind == design::Kind::OptionButton) {
        Click("rad0");  // the File Change pair is off under Single File
        // index ^ 1 is the partner in the pair: 4 gives 5 and 5 gives 4. Selecting the partner
        // first leaves this button unselected, so that finding it selected afterwards proves that
        // the key did it.
        Click(design::Find("rad" + std::to_string(control.index ^ 1))->name);
        ASSERT_FALSE(Checked(control.name));
      }
      if (control.command == design::Command::ViewReportFile) {
        // The state is set directly and ShowValues() carries it to the control; without that the
        // button would be disabled and the key would have nothing to click.
        window.state().window.cmdVRF1Enabled = true;  // as after a report
        window.ShowValues();
      }
      // The counts are taken just before the key, because the recorders keep what earlier letters
      // caused.
      const std::size_t shown = messages.size();
      const std::size_t asked = filters.size();
      const std::size_t viewers = started.size();
      const int ended = ends;
      EXPECT_TRUE(Press(keyboard, WM_SYSCHAR, static_cast<WPARAM>(letter))) << control.name;
      switch (control.command) {
        case design::Command::Browse:
          ASSERT_EQ(filters.size(), asked + 1) << control.name;
          EXPECT_EQ(filters.back(), page == design::Page::DetailBilling
                                        ? design::kDetailInputFilter
                                        : design::kTaxilInputFilter);
          break;
        case design::Command::ExtractData:
        case design::Command::GenerateReport:
          // No input is selected, since Browse was cancelled, so each of these commands ends in a
          // single message and no extraction starts.
          EXPECT_EQ(messages.size(), shown + 1) << control.name;
          break;
        case design::Command::EndProgram:
          EXPECT_EQ(ends, ended + 1) << control.name;
          break;
        case design::Command::ViewReportFile:
          EXPECT_GT(started.size(), viewers) << control.name;
          break;
        default:
          EXPECT_TRUE(Checked(control.name)) << control.name;
          break;
      }
      EXPECT_EQ(window.currentTab(), tab);
    }
  }

  // Basic Information: Alt+A aborts, Alt+P proceeds.
  std::filesystem::copy_file(Sample("file0001.dat"), temp.path() / "file0001.dat");
  Type("txtIPF", temp.File("file0001.dat"));
  // The sweep above left its messages behind; they are dropped so that the count at the end is
  // that of the one extraction.
  messages.clear();
  Click("cmdGO");
  ASSERT_TRUE(DialogOpen());
  // The key goes to the button of the opposite action: Command1 proceeds, yet Alt+A there has to
  // abort. This shows that the letter decides and not the focus.
  EXPECT_TRUE(Press(Control("Command1"), WM_SYSCHAR, 'a'));
  EXPECT_FALSE(DialogOpen());
  Click("cmdGO");
  ASSERT_TRUE(DialogOpen());
  EXPECT_TRUE(Press(Control("Command2"), WM_SYSCHAR, 'p'));
  EXPECT_FALSE(DialogOpen());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].title, "Data Extraction Completed");
}

TEST_F(FrmBillWinTest, CtrlQAndCtrlWCloseAlsoWhileBasicInformationIsActive) {
  std::filesystem::copy_file(Sample("file0001.dat"), temp.path() / "file0001.dat");
  Type("txtIPF", temp.File("file0001.dat"));
  for (const WPARAM key : {WPARAM('Q'), WPARAM('W')}) {
    const int ended = ends;
    Click("cmdGO");
    ASSERT_TRUE(DialogOpen());
    // Pressed in the dialog, the key has to close it and end the program as well. As ending is
    // only counted, the same key is then tried on the main window.
    Press(Control("Command2"), WM_KEYDOWN, key, true);
    EXPECT_EQ(ends, ended + 1) << static_cast<char>(key);
    EXPECT_FALSE(DialogOpen());
    Press(Control("optData1"), WM_KEYDOWN, key, true);
    EXPECT_EQ(ends, ended + 2) << static_cast<char>(key);
  }
}

TEST_F(FrmBillWinTest, EscapeAndTheCloseBoxAbortTheDialog) {
  std::filesystem::copy_file(Sample("file0001.dat"), temp.path() / "file0001.dat");
  Type("txtIPF", temp.File("file0001.dat"));
  Click("cmdGO");
  ASSERT_TRUE(DialogOpen());
  Press(Control("Command1"), WM_KEYDOWN, VK_ESCAPE);
  EXPECT_FALSE(DialogOpen());
  Click("cmdGO");
  ASSERT_TRUE(DialogOpen());
  ::SendMessageW(window.basicInfoWindow(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(DialogOpen());
  EXPECT_TRUE(messages.empty());
  // Closing Basic Information must not end the program, and the empty message list shows that no
  // extraction ran.
  EXPECT_EQ(ends, 0);
}

TEST_F(FrmBillWinTest, CutTextShowsWholeAsTooltip) {
  // 136 characters, far more than the box can show, while the short path before it fits and so has
  // no tooltip.
  const std::string path = "D:\\" + std::string(120, 'x') + "\\file0001.dat";
  Type("txtIPF", "D:\\short.dat");
  EXPECT_EQ(window.ToolTipOf(Control("txtIPF")), L"");
  Type("txtIPF", path);
  EXPECT_EQ(window.ToolTipOf(Control("txtIPF")), Wide(path));
}

TEST_F(FrmBillWinTest, MovedToAMonitorOfAnotherDpiTheWindowScalesItsPlaces) {
  // 120 DPI: the window of 125 % still fits the test's screen.
  RECT suggested{0, 0, 760, 680};
  ::SendMessageW(window.hwnd(), WM_DPICHANGED, MAKEWPARAM(120, 120),
                 reinterpret_cast<LPARAM>(&suggested));
  EXPECT_EQ(window.dpi(), 120);
  RECT client{};
  ::GetClientRect(window.hwnd(), &client);
  // 587 × 120 / 96 = 733.75, rounded to 734; the height is 505 × 120 / 96 = 631.25, rounded to
  // 631.
  EXPECT_EQ(client.right, 734);
  EXPECT_EQ(client.bottom, 631);
  RECT box{};
  ::GetWindowRect(Control("txtIPF"), &box);
  // 195 is a design width of 156 × 120 / 96.
  EXPECT_EQ(box.right - box.left, 195);
}

// Basic Information: a window of its own with a fixed border and the program's icon, not modal,
// its box drawn on the window's face colour around its rows.
TEST_F(FrmBillWinTest, BasicInformationIsAFixedWindowWithTheIconDrawnOnTheFaceColour) {
  std::filesystem::copy_file(Sample("file0001.dat"), temp.path() / "file0001.dat");
  Type("txtIPF", temp.File("file0001.dat"));
  Click("cmdGO");
  ASSERT_TRUE(DialogOpen());
  const HWND dialog = window.basicInfoWindow();
  EXPECT_EQ(::GetWindow(dialog, GW_OWNER), window.hwnd());
  // The main window stays enabled while the dialog is open; a modal dialog would have disabled its
  // owner.
  EXPECT_TRUE(::IsWindowEnabled(window.hwnd()));
  const LONG style = ::GetWindowLongW(dialog, GWL_STYLE);
  EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
  EXPECT_NE(::SendMessageW(dialog, WM_GETICON, ICON_SMALL, 0), 0);
  RECT client{};
  ::GetClientRect(dialog, &client);
  EXPECT_EQ(client.right, ::MulDiv(design::kBasicInfoWidth, window.dpi(), 96));
  EXPECT_EQ(client.bottom, ::MulDiv(design::kBasicInfoHeight, window.dpi(), 96));

  ::UpdateWindow(dialog);
  // Pixels are read from the screen, so the dialog has to be painted by then: UpdateWindow above
  // runs the pending paint at once.
  const HDC dc = ::GetDC(dialog);
  const design::Rect box = design::Find("Frame1")->place;
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  // Inside the box, left of the rows' captions, from its top to its bottom.
  for (int y = box.y + 4; y < box.y + box.height - 4; ++y) {
    EXPECT_EQ(::GetPixel(dc, ::MulDiv(box.x + 5, window.dpi(), 96), ::MulDiv(y, window.dpi(), 96)),
              face)
        << "at y " << y;
  }
  ::ReleaseDC(dialog, dc);
}

// The window's texts take the system's message font, at the height where every fixed caption of
// the design fits its control: a message font wider than the design's (Segoe UI 9 points on
// Windows 10 and 11) is taken a little smaller, never below three quarters of its height.
struct MessageFontCase {
  // A negative height is the character height in pixels: -12 at 96 DPI is 12 × 72 / 96 = 9 points.
  // With an empty face the height is not used. `fitsAsItIs` demands that the font is taken without
  // any shrinking.
  const char* name;
  const wchar_t* face;  // "" for the system's own
  LONG height;
  bool fitsAsItIs;
};
void PrintTo(const MessageFontCase& c, std::ostream* out) {
  *out << c.name;
}

class CaptionFitTest : public FrmBillWinTest,
                       public ::testing::WithParamInterface<MessageFontCase> {};

TEST_P(CaptionFitTest, EveryFixedCaptionFitsItsControl) {
  const MessageFontCase& c = GetParam();
  LOGFONTW message = SystemMessageFont(window.dpi());
  if (*c.face != L'\0') {
    ::lstrcpynW(message.lfFaceName, c.face, LF_FACESIZE);
    message.lfHeight = c.height;
    // The replacement ignores the DPI it is given, so the height of the case is used as it stands.
    // The WM_SETTINGCHANGE that follows makes the window fetch the font again, as after a change
    // in the system's settings.
    window.messageFont = [message](int) { return message; };
    ::SendMessageW(window.hwnd(), WM_SETTINGCHANGE, SPI_SETNONCLIENTMETRICS, 0);
  }
  LOGFONTW shown{};
  ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(Control("lblIPF"), WM_GETFONT, 0, 0)),
               sizeof(shown), &shown);
  EXPECT_EQ(std::wstring(shown.lfFaceName), std::wstring(message.lfFaceName));
  EXPECT_LE(std::labs(shown.lfHeight), std::labs(message.lfHeight));
  // Three quarters checked without division: with a message font of 12 the shown height has to be
  // at least 9, as 9 × 4 = 12 × 3.
  EXPECT_GE(std::labs(shown.lfHeight) * 4, std::labs(message.lfHeight) * 3);
  if (c.fitsAsItIs) {
    EXPECT_EQ(shown.lfHeight, message.lfHeight);
  }

  const HDC dc = ::CreateCompatibleDC(nullptr);
  int checked = 0;
  for (const design::Page page : {design::Page::DetailBilling, design::Page::TaxilReport,
                                  design::Page::About, design::Page::BasicInformation}) {
    // The rows of Basic Information are children of the dialog, those of the other pages children
    // of the page's own window, so the parent differs.
    const HWND parent = page == design::Page::BasicInformation
                            ? window.basicInfoWindow()
                            : Control(design::kPageNames[static_cast<std::size_t>(page)]);
    const auto controls = design::ControlsOf(page);
    for (std::size_t i = 0; i < controls.size(); ++i) {
      if (!HasFixedCaption(controls[i]))
        continue;
      // Looked up by page and position and not by name, because some captions belong to controls
      // without a name.
      const HWND control = ::GetDlgItem(parent, ControlIdOf(page, i));
      ASSERT_NE(control, nullptr) << controls[i].caption;
      // Text is measured in the font selected into the device context, so each control's own font
      // goes in first. The former one is put back before the context is deleted.
      const HGDIOBJ old =
          ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0)));
      RECT room{};
      ::GetClientRect(control, &room);
      EXPECT_LE(NeededWidth(dc, controls[i], window.dpi()), room.right) << controls[i].caption;
      ::SelectObject(dc, old);
      ++checked;
    }
  }
  ::DeleteDC(dc);
  // A floor on the number of captions measured: if the lookup or HasFixedCaption() let nearly
  // everything pass by, the loop above would succeed without having tested much.
  EXPECT_GT(checked, 80);
}

INSTANTIATE_TEST_SUITE_P(
    MessageFonts, CaptionFitTest,
    ::testing::Values(MessageFontCase{"TheSystems", L"", 0, false},
                      // Liberation Sans has the widths of Arial, about those of Segoe UI: at 9
                      // points some captions would be cut, at 8 points all fit.
                      MessageFontCase{"AsWideAsSegoeUi9Points", L"Liberation Sans", -12, false},
                      MessageFontCase{"AsWideAsSegoeUi8Points", L"Liberation Sans", -11, true},
                      MessageFontCase{"Wider", L"DejaVu Sans", -12, false}),
    [](const ::testing::TestParamInfo<MessageFontCase>& info) { return info.param.name; });

}  // namespace
}  // namespace varnex::win
