/*
 * Copies the main window's boxes into the shared run state, keeps single values in step as boxes
 * change, and closes the run's files. Loading selects its two starting options last, once the
 * texts are set. Records per file passes through RecordsNumber both at load and on change, so the
 * two agree.
 */
#include "core/run_state.h"

#include <cstdio>

#include "core/app_info.h"
#include "core/field_codecs.h"

namespace varnex {
namespace {

constexpr const char* kMonthAbbreviations[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// "DD mmm YYYY", for example "09 Oct 2005".
std::string DateLine(const CalendarDate& today) {
  char text[32];
  // Month 1 gives 12 % 12 = 0, "Jan", and 12 gives 23 % 12 = 11, "Dec"; a month of 0 also lands on
  // "Dec", inside the table.
  std::snprintf(text, sizeof text, "%02d %s %04d", today.day,
                kMonthAbbreviations[(today.month + 11) % 12], today.year);
  return text;
}

}  // namespace

void LoadMainWindow(RunState& state) {
  WindowValues& window = state.window;
  const std::string version = DecimalText(kVersionMajor) + "." + DecimalText(kVersionMinor) + "." +
                              DecimalText(kVersionRevision);
  window.caption = "Call Data Record Extractor for OCB-283  ( " + version + " )";
  state.inputPath = window.txtIPF;
  state.reportPath = window.txtOPF1;
  window.lblRpt = "DATE  : " + DateLine(state.clock.Today());
  window.lblVer = version;
  state.recordsPerFile = RecordsNumber(window.txtRec);
  window.lblProgress.clear();
  SelectOption(window, kRadMultiFile);
  SelectOption(window, kRadFixedWidth);
}

void OnInputPathChanged(RunState& state, const std::string& text) {
  state.inputPath = text;
}

void OnReportPathChanged(RunState& state, const std::string& text) {
  state.reportPath = text;
}

void OnRecordsTextChanged(RunState& state) {
  if (state.window.txtRec.empty())
    state.window.txtRec.assign(1, '0');  // not = "0": GCC 12 warns falsely at -O3 (-Wrestrict)
  state.recordsPerFile = RecordsNumber(state.window.txtRec);
}

std::string HeaderNumberText(const RunState& state, std::int64_t value) {
  return state.headerDecoded ? DecimalText(value) : std::string();
}

// What the output's Close gives back is discarded here, so a caller that needs that result must
// close the output itself beforehand.
void CloseAllFiles(RunState& state) {
  state.inputFileNo.Close();
  (void)state.outputFileNo.Close();
  state.outputFiles.dates().Drop();
}

}  // namespace varnex
