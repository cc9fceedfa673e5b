// WindowValues: the control values and captions of the main window frmBill that the commands
// read and write. The Qt window is a view of these values: user edits write into them, and the
// window shows them after every command and on every repaint request. varnex-cli and the tests
// set them directly.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string>

#include "core/call_record_layout.h"
#include "core/taxil_record_layout.h"
#include "core/ui_port.h"

namespace varnex {

enum class CheckState { Unchecked, Checked, Greyed };

// Indices of the option buttons rad(0) to rad(7); buttons 2k and 2k+1 form one exclusive pair.
enum RadIndex : int {
  kRadMultiFile = 0,
  kRadSingleFile = 1,
  kRadFixedWidth = 2,
  kRadDelimited = 3,
  kRadByDate = 4,
  kRadByCount = 5,
  kRadAllRecords = 6,
  kRadSelectedOnly = 7,
};
inline constexpr int kRadCount = 8;

inline constexpr int kFieldCount =
    kCallFieldCount;  // call record fields and optData boxes, 1-based

// The items of the delimiter box Combo1, the preset first, and the delimiter each stands for
// when a run starts; any other text of the box is the delimiter as it stands.
struct DelimiterName {
  const char* item;
  const char* delimiter;
};
inline constexpr std::array<DelimiterName, 4> kDelimiterNames = {{
    {"Comma", ","},
    {"Space", " "},
    {"Tab", "\t"},
    {"Semicolon", ";"},
}};
// The delimiter of the box's text.
std::string DelimiterOf(const std::string& boxText);

// The rows of the Basic Information dialog (lblBasInfo 0 to 5).
inline constexpr int kBasicInfoRows = 6;

struct WindowValues {
  // As designed, before the load step of the main window runs (see LoadMainWindow).
  WindowValues();

  std::string caption;

  // "DETAIL BILLING" page.
  std::array<bool, kRadCount> rad{};                  // selected
  std::array<CheckState, kFieldCount + 1> optData{};  // optData(1) to optData(18); [0] unused
  std::string txtIPF;
  std::string txtSingFile;
  std::string txtCgID;
  std::string txtCdID;
  std::string txtRec;
  std::string combo1;
  bool txtSingFileEnabled = false;  // with lblSOPF
  bool fileChangeEnabled = false;   // rad(4) "Datewise" and rad(5) "No of Records"
  bool combo1Enabled = false;       // with lblCombo
  bool txtRecEnabled = false;       // with lblRec
  bool filtersEnabled = false;      // lblCgID, lblCdID, txtCgID, txtCdID
  std::string lblRpt;
  std::string lbldir;
  std::string lblrcd;
  std::string lblProgress;

  // "TAXIL REPORT" page.
  std::array<CheckState, kTaxilColumnCount> taxilColumns{};
  std::string txtIPF1;
  std::string txtOPF1;
  std::string lblRpt1;
  bool cmdVRF1Enabled = false;

  // "About" page.
  std::string lblVer;

  MousePointer pointer = MousePointer::Default;

  // The Basic Information dialog frmInfo: open or closed, and the values its rows show.
  bool basicInfoOpen = false;
  std::array<std::string, kBasicInfoRows> basicInfo;
};

// The captions of the Basic Information rows, in row order.
extern const std::array<const char*, kBasicInfoRows> kBasicInfoCaptions;

// The preset of both output name boxes: Report.txt in the user's home folder, as an absolute
// path (on Windows the drive's root, "C:\Report.txt").
std::string DefaultReportPath();

// Selects option button `index` and clears its partner in the pair, then applies the
// enabling rules, as a click or a selection by the program does.
void SelectOption(WindowValues& window, int index);

// The enabling rules of the main window, applied after every selection of an option button.
// Applying them twice gives the same state as applying them once.
void ApplyEnablingRules(WindowValues& window);

// The most records per file the "No of Records" box takes: the largest 32-bit signed number,
// the width of recordsPerFile.
inline constexpr std::int32_t kRecordsMost = std::numeric_limits<std::int32_t>::max();

// Whether a text may stand in the "No of Records" box: empty, or digits only with a value of
// at most kRecordsMost.
bool IsRecordsText(const std::string& text);
// The number of the box's text: its leading digits, at most kRecordsMost; 0 for none.
std::int32_t RecordsNumber(const std::string& text);

}  // namespace varnex
