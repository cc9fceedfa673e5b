// The controls of the main window frmBill and of the Basic Information dialog frmInfo, as both
// windows build them: the Qt window (src/app) and the Win32 window (src/win) read this one
// description and place nothing by hand. Each control has its name, its kind, its caption (an
// '&' before the letter pressed with Alt), the frame it stands in, its place in pixels at 96 dots
// per inch within that frame (the Win32 window scales them to the monitor's DPI), its text's
// look, the label that names it to a screen reader, which window value it shows, what enables
// it and which change handler an edit calls. A page lists its controls in the order they are
// created, which is also the order Tab goes through them.
//
// No toolkit here: the window's colours are plain red, green and blue values, and the choice of
// a colour against the desktop's palette is a function of those values.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/window_values.h"

namespace varnex::design {

// A place in pixels at 96 dots per inch, in the frame or page a control stands in.
struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

enum class Kind {
  Frame,         // a frame with a caption, which may be empty
  Box,           // a sunken box without caption (frmInfo's rows)
  Label,         // a text; an empty caption when the window values fill it
  Edit,          // a single-line edit box
  RecordsEdit,   // txtRec: digits and Backspace only from the keyboard
  Button,        // a push button
  CheckBox,      // optData(index), a TAXIL column box (index) or nothing else
  OptionButton,  // rad(index); rad(2k) and rad(2k+1) select exclusively
  ComboBox,      // Combo1: editable, with the delimiter names as its list
  StatusLabel,   // a label of a "Report" frame: elided when its text is wider, whole as tooltip
  Picture,       // the program's picture, stretched
};

// The faces and sizes of the windows' texts.
enum class Look {
  Standard,  // the window's standard face (MS Sans Serif 8.25 points; on Windows the system's
             // message font)
  Bold,      // the standard face in bold: row captions and the "Report" frames
  Progress,  // Arial 21.75 points: the percentage
  Banner,    // Impact 48 points: the "VARNEX" letters
};

// A face: the families in the order they are tried, its size and whether it is bold.
struct Face {
  std::span<const char* const> families;
  double points = 0;
  bool bold = false;
};
Face FaceOf(Look look);

enum class Colour {
  Standard,    // the palette's text colour
  DarkBlue,    // red 0, green 0, blue 192: the "Report" frames and the values of frmInfo
  BannerBlue,  // red 0, green 0, blue 255: the "VARNEX" letters
};

// How a text wider than its control is cut when it is drawn.
enum class Elide { None, Right, Middle, Left };

enum class Align { Default, TopLeft, CentreLeft, CentreRight };

// The change handler of an edit box (src/core/run_state.h).
enum class OnChange {
  None,
  InputPath,    // OnInputPathChanged: txtIPF and txtIPF1
  ReportPath,   // OnReportPathChanged: txtOPF1
  RecordsText,  // OnRecordsTextChanged: txtRec
};

// What a button does when it is clicked.
enum class Command {
  None,
  ExtractData,     // cmdGO
  EndProgram,      // cmdNO, cmdNO1
  Browse,          // cmdBrowse, cmdBrowse1: a file pick into the page's input box
  GenerateReport,  // cmdGO1
  ViewReportFile,  // cmdVRF1
  Proceed,         // Command1 of frmInfo
  Abort,           // Command2 of frmInfo
};

enum class Page { DetailBilling, TaxilReport, About, BasicInformation };

struct Control {
  Page page;
  const char* name;  // the control's name ("txtIPF"); "" for a fixed caption of its own
  Kind kind;
  const char* frame;    // the name of the frame it stands in; nullptr for the page itself
  const char* caption;  // with '&' before the mnemonic; nullptr when the window values or a
                        // record layout give it
  Rect place;
  const char* buddy = nullptr;  // the label whose caption is its accessible name
  Look look = Look::Standard;
  Colour colour = Colour::Standard;
  Elide elide = Elide::None;
  Align align = Align::Default;
  bool wraps = false;
  int index = -1;  // rad(index), optData(index), the TAXIL column, the lblBasInfo row
  // The text the control shows (edit boxes and labels the commands write), and the flag that
  // enables it (nullptr: always enabled).
  std::string WindowValues::*text = nullptr;
  bool WindowValues::*enabled = nullptr;
  OnChange onChange = OnChange::None;
  Command command = Command::None;
};

// The main window: its inner size and the tab control, which shows the pages in this order.
inline constexpr int kClientWidth = 587;
inline constexpr int kClientHeight = 505;
inline constexpr Rect kTabPlace = {8, 8, kClientWidth - 16, kClientHeight - 16};
inline constexpr const char* kTabName = "SSTab1";
inline constexpr std::array<const char*, 3> kPageCaptions = {"DETAIL BILLING", "TAXIL REPORT",
                                                             "About"};
inline constexpr std::array<const char*, 3> kPageNames = {"pageDetailBilling", "pageTaxilReport",
                                                          "pageAbout"};
// The Basic Information dialog: its caption and inner size.
inline constexpr const char* kBasicInfoName = "frmInfo";
inline constexpr const char* kBasicInfoCaption = "Basic Information";
inline constexpr int kBasicInfoWidth = 311;
inline constexpr int kBasicInfoHeight = 189;

// The controls of a page in creation (and Tab) order.
std::span<const Control> ControlsOf(Page page);
// The control named `name` on any page; nullptr when there is none.
const Control* Find(std::string_view name);
// The place of a control in its page: its place plus that of the frame it stands in.
Rect PlaceInPage(const Control& control);

// The caption without the '&' of its mnemonic ("&&" stands for one '&').
std::string PlainCaption(std::string_view caption);
// The mnemonic letter of a caption, in lower case; 0 when it has none.
char MnemonicOf(std::string_view caption);
// The accessible name of a control: its buddy's caption, else its own caption without the '&'.
std::string AccessibleName(const Control& control);

// The items of Combo1's list.
inline constexpr std::array<const char*, kDelimiterNames.size()> kDelimiterItems = [] {
  std::array<const char*, kDelimiterNames.size()> items{};
  for (std::size_t k = 0; k < items.size(); ++k)
    items[k] = kDelimiterNames[k].item;
  return items;
}();

// The filter lists of the file-open dialog, as "description| pattern| ..." pairs: for cmdBrowse
// and for cmdBrowse1 (they differ in one space only).
inline constexpr std::string_view kDetailInputFilter =
    "Billing Data Files( file000?.dat )| file000?.dat| All Data Files ( *.dat ) | *.dat| All "
    "Files ( *.* ) | *.*";
inline constexpr std::string_view kTaxilInputFilter =
    "Billing Data Files( file000?.dat )| file000?.dat| All Data Files ( *.dat )| *.dat| All "
    "Files ( *.* ) | *.*";
struct FilterEntry {
  std::string description;
  std::string pattern;
};
// The entries of a filter list, in order, blanks around each part dropped.
std::vector<FilterEntry> FilterEntries(std::string_view filterList);

// The second row of the detail page's "Report" frame, where the status line lblRpt and the block
// label lblrcd share the width: lblRpt keeps its designed width unless its text needs more, and
// then takes the room it needs from lblrcd, which keeps at least the room of a block number.
struct StatusRow {
  Rect statusLine;
  Rect blockLabel;
};
// `statusNeeded` and `blockNeeded` are the widths the two texts take, in pixels at 96 DPI.
StatusRow LayOutStatusRow(int statusNeeded, int blockNeeded);

// A colour of the window, red, green and blue 0 to 255.
struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};
inline constexpr Rgb kDarkBlue = {0, 0, 192};
inline constexpr Rgb kBannerBlue = {0, 0, 255};
// Whether a colour is dark: white text stands out more on it than black text (its relative
// luminance is below 0.179).
bool IsDark(Rgb colour);
// The colour of a blue text of the design on a window of `window` colour: the design's own on a
// light window, the palette's link colour `link` on a dark one, where the design's blue could
// hardly be read.
Rgb TextColourOn(Rgb designed, Rgb window, Rgb link);

}  // namespace varnex::design
