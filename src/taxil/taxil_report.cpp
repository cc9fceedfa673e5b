#include "taxil/taxil_report.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "core/field_codecs.h"
#include "core/same_file.h"
#include "detail/output_layout.h"
#include "label/file_label.h"
#include "taxil/taxil_body.h"

namespace ModTaxil {
namespace {

using varnex::MessageIcon;

constexpr const char* kNotAccessible = " is not Accessible";
constexpr const char* kNotTaxil = "File You have Selected is not a Taxil File";

// The status line of lblRpt1 from the decoded header; the seconds are not shown.
std::string TaxilStatusLine(const varnex::RunState& state) {
  using varnex::DecimalText;
  return "Data Type  : " + state.reportType + "       Taken On  :" + DecimalText(state.takenDay) +
         "-" + DecimalText(state.takenMonth) + "-" + DecimalText(state.takenYear) +
         "        Time  :" + DecimalText(state.takenHour) + ":" + DecimalText(state.takenMinute) +
         "          From Disk  :" + state.fromDisk;
}

// Puts the report on the disk and closes it; the record lines that reached it are the count.
varnex::Status CloseReport(varnex::RunState& state) {
  if (!state.outputFileNo.is_open())
    return varnex::Status::Ok();
  varnex::Status closed = state.outputFileNo.Sync();
  if (varnex::Status closing = state.outputFileNo.Close(); closed.ok())
    closed = closing;
  state.taxilRecordsWritten = state.outputFileNo.lines();
  state.writtenFiles.insert(state.outputFileNo.identity());
  return closed;
}

// The report as messages name it.
std::string ReportName(const varnex::RunState& state) {
  return state.toStandardOutput ? varnex::kStandardOutputName : state.reportPath;
}

// Opens the report: the file named, locked against another conversion, or the standard output
// (which must not be the input, as a redirection of the shell can make it).
varnex::Status OpenReport(varnex::RunState& state) {
  varnex::TextWriter& report = state.outputFileNo;
  if (!state.toStandardOutput) {
    return report.Open(state.reportPath, varnex::TextWriter::Mode::Output,
                       varnex::TextWriter::Lock::Exclusive);
  }
  return varnex::OpenStandardOutputApart(report, state.inputPath, varnex::kStandardOutputName);
}

// Ends a failed run: the message names the file at fault, and both files are closed (the
// report's own close error adds nothing to a run that has failed already).
void FailRun(varnex::RunState& state, const std::string& path) {
  state.ui.ShowMessage(path + kNotAccessible, "ERROR", MessageIcon::Information);
  static_cast<void>(CloseReport(state));
  state.inputFileNo.Close();
}

// A report refused before anything is made: the message, and the input released.
varnex::Outcome Refuse(varnex::RunState& state, const std::string& message) {
  state.ui.ShowMessage(message, "ERROR", MessageIcon::Critical);
  state.inputFileNo.Close();
  return varnex::Outcome::Stopped;
}

}  // namespace

varnex::Status CheckTaxilLabel(varnex::RunState& state) {
  varnex::Status read = varnex::ReadPrefixNames(state, varnex::kPrefixSize);
  if (!read.ok())
    return read;
  state.labelHex = varnex::ReadLabelHex(state.inputFileNo, varnex::kPrefixSize);
  if (!state.inputFileNo.error().ok())
    return state.inputFileNo.error();

  const std::string_view label = state.labelHex;
  const std::string_view typeCode = label.substr(0, 4);
  if (typeCode != varnex::kTaxilTypeCode) {
    state.ui.ShowMessage(kNotTaxil, "WRONG DATA FILE", MessageIcon::Critical);
    state.fileOk = false;
    state.reportType = typeCode == varnex::kDetailTypeCode ? varnex::kReportDetailBilling
                                                           : varnex::kReportUndefined;
    return varnex::Status::Ok();
  }

  state.reportType = varnex::kReportTaxil;
  state.headerDecoded = true;
  state.takenYear = varnex::LabelYear(label);
  const std::int64_t dayOfYear = varnex::WholeNumber(varnex::LabelDayOfYear(label).value_or(0));
  const varnex::MonthAndDay date = varnex::DayOfYearToDate(dayOfYear, state.takenYear);
  state.takenMonth = date.month;
  state.takenDay = date.day;
  if (!varnex::SplitBcdTime(varnex::LabelTimeText(label), state.takenHour, state.takenMinute,
                            state.takenSecond)) {
    return varnex::Status::Failure(state.inputPath, "the label's time is not decimal");
  }
  state.fromDisk = varnex::LabelDisk(label);
  state.window.lblRpt1 = TaxilStatusLine(state);
  return varnex::Status::Ok();
}

varnex::Outcome RunTaxilReport(varnex::RunState& state) {
  using varnex::Outcome;
  using varnex::OutputRefusalText;
  using Kind = varnex::Status::Kind;
  state.fileOk = true;
  state.taxilRecordsWritten = 0;
  state.taxilRecordsBlank = 0;
  state.taxilEndMarkerMet = false;
  if (state.inputPath.empty()) {
    state.ui.ShowMessage("No Input File Selected", "ERROR", MessageIcon::Critical);
    return Outcome::Stopped;
  }
  if (const varnex::Status opened = state.inputFileNo.Open(state.inputPath); !opened.ok()) {
    FailRun(state, state.inputPath);
    return Outcome::Failed;
  }
  if (state.reportPath.empty()) {
    state.ui.ShowMessage("Please set a valid output File Name", "File Name Please",
                         MessageIcon::Information);
    state.inputFileNo.Close();
    return Outcome::Stopped;
  }
  // Creating the report would empty the input, or another switch file, before it is read.
  if (!state.toStandardOutput && varnex::IsSameFile(state.inputPath, state.reportPath)) {
    return Refuse(state, OutputRefusalText(Kind::OutputIsInput, state.reportPath));
  }
  if (!state.toStandardOutput && varnex::IsSwitchFile(state.reportPath)) {
    return Refuse(state, OutputRefusalText(Kind::OutputIsSwitchFile, state.reportPath));
  }

  // The report is made only for an input that its label shows to be a TAXIL file.
  if (const varnex::Status checked = CheckTaxilLabel(state); !checked.ok()) {
    FailRun(state, state.inputPath);
    return Outcome::Failed;
  }
  if (!state.fileOk) {
    state.inputFileNo.Close();
    return Outcome::Stopped;
  }
  if (const varnex::Status created = OpenReport(state); !created.ok()) {
    if (created.kind() == Kind::InUse)
      return Refuse(state, OutputRefusalText(Kind::InUse, state.reportPath));
    if (created.kind() == Kind::OutputIsInput)
      return Refuse(state, OutputRefusalText(Kind::OutputIsInput, created.path()));
    FailRun(state, created.path());
    return Outcome::Failed;
  }
  // The tools' forms hold the records alone.
  if (state.toolForm == varnex::ToolForm::None)
    Modmain::WriteReportHeader(state);
  // The body fails on the input's read error or else on the report's write error.
  std::int64_t recordsWritten = 0;
  const varnex::Status body = WriteTaxilBody(state, recordsWritten);
  if (body.kind() == varnex::Status::Kind::Interrupted) {
    CloseReport(state);
    state.inputFileNo.Close();
    return Outcome::Interrupted;
  }
  if (!body.ok()) {
    FailRun(state, state.inputFileNo.error().ok() ? ReportName(state) : state.inputPath);
    return Outcome::Failed;
  }
  // The report counts as written only once it is on the disk and closed without error.
  if (const varnex::Status closed = CloseReport(state); !closed.ok()) {
    if (closed.kind() == Kind::Interrupted) {
      state.inputFileNo.Close();
      return Outcome::Interrupted;
    }
    FailRun(state, ReportName(state));
    return Outcome::Failed;
  }
  state.inputFileNo.Close();
  state.ui.ShowMessage(varnex::DecimalText(recordsWritten) + "    Records Have Been Written",
                       "DONE", MessageIcon::Information);
  state.window.cmdVRF1Enabled = true;
  if (!state.taxilEndMarkerMet) {
    state.ui.ShowMessage(state.inputPath + " has no end marker: the file may be incomplete",
                         "WARNING", MessageIcon::Exclamation);
    return Outcome::Warned;
  }
  return Outcome::Completed;
}

void ViewReportFile(varnex::RunState& state) {
  if (!state.ui.OpenInViewer(state.reportPath)) {
    state.ui.ShowMessage(NoProgramToShowText(state.reportPath), "", MessageIcon::Information);
  }
}

std::string NoProgramToShowText(const std::string& path) {
  return "No program to show " + path + " was found";
}

}  // namespace ModTaxil
