/*
 * Takes a request from option snapshot to open dialog, with the run state as the only link between
 * the steps. The checks run in a fixed order, and the first that fails shows one message and ends
 * the request before the dialog is touched. The header must be decoded before the dialog loads,
 * since its rows are built from the decoded values.
 */
#include "detail/extraction_request.h"

#include "core/field_codecs.h"
#include "label/file_label.h"

namespace Modmain {

using varnex::MessageIcon;
using varnex::RunState;

void ClickExtractData(RunState& state) {
  const auto& rad = state.window.rad;
  // Filled by position: the order of the members of `options` must match the button indexes.
  state.options = {rad[0], rad[1], rad[2], rad[3], rad[4], rad[5], rad[6], rad[7]};
  RequestExtraction(state);
}

void RequestExtraction(RunState& state) {
  state.window.lblRpt.clear();
  state.fileOk = true;
  state.inputFileNo.Close();  // a new handle: the one an earlier request left open is closed
  if (state.inputPath.empty()) {
    state.ui.ShowMessage("No Input File Selected", "ERROR", MessageIcon::Critical);
    return;
  }
  if (!state.inputFileNo.Open(state.inputPath).ok()) {
    state.ui.ShowMessage(state.inputPath + " is not Accessible", "ERROR", MessageIcon::Information);
    return;
  }
  // The input is already open here, so a return leaves it open until the next request or run
  // closes it.
  if (state.window.txtSingFileEnabled && state.window.txtSingFile.empty()) {
    state.ui.ShowMessage("Please Enter a Valid OutPut Single File Name", "ERROR",
                         MessageIcon::Information);
    return;
  }
  const varnex::Status read = varnex::DecodeDetailHeader(state);
  if (!read.ok()) {
    state.ui.ShowMessage(state.inputPath + " could not be read: " + read.reason(), "ERROR",
                         MessageIcon::Critical);
    return;
  }
  ShowBasicInformation(state);
}

void LoadBasicInformation(RunState& state) {
  const auto text = [&state](std::int64_t value) { return varnex::HeaderNumberText(state, value); };
  auto& rows = state.window.basicInfo;
  // Day 9, month 10, year 2005 gives "9/10/2005".
  rows[0] = text(state.takenDay) + "/" + text(state.takenMonth) + "/" + text(state.takenYear);
  rows[1] = text(state.takenHour) + ":" + text(state.takenMinute) + ":" + text(state.takenSecond);
  rows[2] = state.volumeName;
  rows[3] = state.idficName;
  rows[4] = state.reportType;
  rows[5] = state.fromDisk;
}

void ShowBasicInformation(RunState& state) {
  if (state.window.basicInfoOpen) {
    state.ui.RaiseBasicInfo();
    return;
  }
  state.window.basicInfoOpen = true;
  // The rows are filled before the dialog is shown.
  LoadBasicInformation(state);
  state.ui.ShowBasicInfo();
}

void CloseBasicInformation(RunState& state) {
  // RunExtraction closes without asking whether the dialog is open, so a second close must do
  // nothing.
  if (!state.window.basicInfoOpen)
    return;
  state.window.basicInfoOpen = false;
  state.ui.CloseBasicInfo();
}

void AbortBasicInformation(RunState& state) {
  CloseBasicInformation(state);
}

}  // namespace Modmain
