/*
 * Presets the main window's values and keeps its options and enabled flags consistent. The
 * constructor does not run ApplyEnablingRules, so the flags those rules derive from rad start out
 * false. SelectOption changes one pair and then applies the rules. The other functions turn box
 * text into a delimiter or a record count.
 */
#include "core/window_values.h"

#include <filesystem>

#include "port/file.h"

namespace varnex {

const std::array<const char*, kBasicInfoRows> kBasicInfoCaptions = {
    "Report Taken On",   "Report Taken Time", "Volume Name",
    "File Name (IDFIC)", "Report Type",       "Report Taken From",
};

std::string DefaultReportPath() {
#ifdef _WIN32
  return "C:\\Report.txt";
#else
  return (std::filesystem::path(port::HomeFolder()) / "Report.txt").lexically_normal().string();
#endif
}

WindowValues::WindowValues() {
  rad[kRadSingleFile] = true;
  rad[kRadDelimited] = true;
  rad[kRadByDate] = true;
  rad[kRadAllRecords] = true;
  for (const CallField& rule : kCallRecordLayout)
    optData[static_cast<std::size_t>(rule.field)] =
        rule.tickedAtStart ? CheckState::Checked : CheckState::Unchecked;
  for (std::size_t c = 0; c < kTaxilRecordLayout.size(); ++c)
    taxilColumns[c] =
        kTaxilRecordLayout[c].tickedAtStart ? CheckState::Checked : CheckState::Unchecked;
  const std::string report = DefaultReportPath();
  txtSingFile = report;
  txtOPF1 = report;
  txtRec = "65000";
  combo1 = kDelimiterNames[0].item;
}

std::string DelimiterOf(const std::string& boxText) {
  for (const DelimiterName& name : kDelimiterNames) {
    // The match is exact: "Tab" gives a tab character, but "tab" is itself the delimiter.
    if (boxText == name.item)
      return name.delimiter;
  }
  return boxText;
}

void SelectOption(WindowValues& window, int index) {
  window.rad[index] = true;
  // Flipping the lowest bit gives the partner: 4 becomes 5, and 5 becomes 4.
  window.rad[index ^ 1] = false;
  ApplyEnablingRules(window);
}

void ApplyEnablingRules(WindowValues& window) {
  if (window.rad[kRadSingleFile]) {
    window.txtSingFileEnabled = true;
    // Selecting rad(1) drops an earlier choice of rad(5). This must come before txtRecEnabled is
    // set from rad(5) below.
    window.rad[kRadByDate] = true;
    window.rad[kRadByCount] = false;
    window.fileChangeEnabled = false;
  } else if (window.rad[kRadMultiFile]) {
    window.txtSingFileEnabled = false;
    window.fileChangeEnabled = true;
  }
  window.combo1Enabled = window.rad[kRadDelimited];
  window.txtRecEnabled = window.rad[kRadByCount];
  window.filtersEnabled = window.rad[kRadSelectedOnly];
}

bool IsRecordsText(const std::string& text) {
  std::int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9')
      return false;
    value = value * 10 + (c - '0');
    // Testing after each digit keeps the value within 64 bits however long the text is; 2147483648
    // fails at its last digit.
    if (value > kRecordsMost)
      return false;  // leading zeros do not count against the limit
  }
  return true;
}

std::int32_t RecordsNumber(const std::string& text) {
  std::int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9')
      break;
    // "12a5" gives 12.
    value = value * 10 + (c - '0');
    if (value > kRecordsMost)
      return kRecordsMost;
  }
  return static_cast<std::int32_t>(value);
}

}  // namespace varnex
