#include "taxil/taxil_report.h"

#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include "core/field_codecs.h"
#include "core/output_folder.h"
#include "core/same_file.h"
#include "core/stop_request.h"
#include "detail/output_layout.h"
#include "label/file_label.h"
#include "taxil/taxil_body.h"
#include "taxil/taxil_workers.h"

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

// Puts the report on the disk and closes it; the record lines that reached it are the count
// (state.outputFiles.linesWritten()).
varnex::Status CloseReport(varnex::RunState& state) {
  if (!state.outputFileNo.is_open())
    return varnex::Status::Ok();
  return state.outputFiles.PutOnDisk();
}

// The report as messages name it.
std::string ReportName(const varnex::RunState& state) {
  return state.toStandardOutput ? varnex::kStandardOutputName : state.reportPath;
}

// Opens the report: the file named, locked against another conversion (and refused when a
// folder run has claimed its folder since it was looked at), or the standard output (which
// must not be the input, as a redirection of the shell can make it).
varnex::Status OpenReport(varnex::RunState& state) {
  varnex::TextWriter& report = state.outputFileNo;
  if (!state.toStandardOutput) {
    varnex::Status opened = report.Open(state.reportPath, varnex::TextWriter::Mode::Output,
                                        varnex::TextWriter::Lock::Exclusive);
    if (opened.ok())
      opened = varnex::CheckOutsideOutputFolders(state.reportPath);
    return opened;
  }
  return varnex::OpenStandardOutputApart(report, state.inputPath, varnex::kStandardOutputName);
}

// The message of a failed run: "<input> is not Accessible" for a failure without a reason of
// the system (an input that cannot be opened, a label time that is not decimal), else the file
// and the system's reason, as the detail-billing run gives them.
std::string FailureText(const varnex::RunState& state, const varnex::Status& failure) {
  if (failure.kind() == varnex::Status::Kind::OutOfMemory)
    return varnex::kOutOfMemoryText;
  if (failure.reason().empty())
    return failure.path() + kNotAccessible;
  if (failure.path() == state.inputPath)
    return failure.path() + " could not be read: " + failure.reason();
  return varnex::SystemFailureText(failure);
}

// Ends a failed run: the message names the file at fault, and both files are closed (the
// report's own close error adds nothing to a run that has failed already).
void FailRun(varnex::RunState& state, const varnex::Status& failure) {
  const bool outOfMemory = failure.kind() == varnex::Status::Kind::OutOfMemory;
  try {
    state.ui.ShowMessage(FailureText(state, failure), "ERROR",
                         outOfMemory ? MessageIcon::Critical : MessageIcon::Information);
  } catch (const std::bad_alloc&) {
  }
  try {
    static_cast<void>(CloseReport(state));
  } catch (const std::bad_alloc&) {
  }
  state.inputFileNo.Close();
}

// The failure of a report whose own step failed: the report's path, the system's reason.
varnex::Status ReportFailure(const varnex::RunState& state, const varnex::Status& failure) {
  return varnex::Status::Failure(ReportName(state), failure.reason());
}

// A report refused before anything is made: the message, and the input released.
varnex::Outcome Refuse(varnex::RunState& state, const std::string& message) {
  state.ui.ShowMessage(message, "ERROR", MessageIcon::Critical);
  state.inputFileNo.Close();
  return varnex::Outcome::Stopped;
}

// Why the report may not be made where it is asked for: it is the input, a switch file, or a
// file of a multi-file run's output folder. Empty when it may.
std::string ReportRefusal(const varnex::RunState& state) {
  using Kind = varnex::Status::Kind;
  if (state.toStandardOutput)
    return "";
  // Creating the report would empty the input, or another switch file, before it is read.
  if (varnex::IsSameFile(state.inputPath, state.reportPath))
    return varnex::OutputRefusalText(Kind::OutputIsInput, state.reportPath);
  if (varnex::IsSwitchFile(state.reportPath))
    return varnex::OutputRefusalText(Kind::OutputIsSwitchFile, state.reportPath);
  if (const varnex::Status apart = varnex::CheckOutsideOutputFolders(state.reportPath); !apart.ok())
    return varnex::RefusalText(apart);
  return "";
}

// The report's last steps once its body is written: on the disk, closed without error, its
// folder's entry on the disk, the input still what it was at the start; then the run ends as one
// outcome: a stop asked for up to here interrupts it.
varnex::Status FinishReport(varnex::RunState& state) {
  if (const varnex::Status closed = CloseReport(state); !closed.ok()) {
    // A standard output whose reader went away stops the command, as SIGPIPE would.
    return closed.kind() == varnex::Status::Kind::Interrupted ? closed
                                                              : ReportFailure(state, closed);
  }
  if (!state.toStandardOutput) {
    if (const int error = varnex::port::SyncFolderOf(state.reportPath); error != 0)
      return varnex::Status::FromErrno(state.reportPath, error);
  }
  if (const varnex::Status unchanged = state.inputFileNo.CheckUnchanged(); !unchanged.ok())
    return unchanged;
  if (varnex::StopRequested())
    return varnex::Status::Failure(varnex::Status::Kind::Interrupted, state.inputPath);
  return varnex::Status::Ok();
}

// Generate Report from the checks of both paths to the end of the body.
varnex::Outcome GenerateReport(varnex::RunState& state) {
  using varnex::Outcome;
  using Kind = varnex::Status::Kind;
  if (state.inputPath.empty()) {
    state.ui.ShowMessage("No Input File Selected", "ERROR", MessageIcon::Critical);
    return Outcome::Stopped;
  }
  if (const varnex::Status opened = state.inputFileNo.Open(state.inputPath); !opened.ok()) {
    FailRun(state, varnex::Status::Failure(state.inputPath, ""));
    return Outcome::Failed;
  }
  if (state.reportPath.empty()) {
    state.ui.ShowMessage("Please set a valid output File Name", "File Name Please",
                         MessageIcon::Information);
    state.inputFileNo.Close();
    return Outcome::Stopped;
  }
  if (const std::string refusal = ReportRefusal(state); !refusal.empty())
    return Refuse(state, refusal);

  // The report is made only for an input that its label shows to be a TAXIL file.
  if (const varnex::Status checked = CheckTaxilLabel(state); !checked.ok()) {
    FailRun(state, checked);
    return Outcome::Failed;
  }
  if (!state.fileOk) {
    state.inputFileNo.Close();
    return Outcome::Stopped;
  }
  if (const varnex::Status created = OpenReport(state); !created.ok()) {
    if (created.kind() == Kind::InUse || created.kind() == Kind::OutputIsInput ||
        created.kind() == Kind::InOutputFolder) {
      (void)state.outputFileNo.Close();
      return Refuse(state, varnex::RefusalText(created));
    }
    FailRun(state, ReportFailure(state, created));
    return Outcome::Failed;
  }
  // The tools' forms hold the records alone.
  if (state.toolForm == varnex::ToolForm::None)
    Modmain::WriteReportHeader(state);
  // The body fails on a read error of the input (under its path, whichever thread read it) or
  // else on the report's write error.
  std::int64_t recordsWritten = 0;
  varnex::Status done = WriteTaxilBody(state, recordsWritten, &WriteTaxilRecordsWithWorkers);
  if (done.ok())
    done = FinishReport(state);
  else if (done.kind() != Kind::Interrupted && done.path() != state.inputPath)
    done = ReportFailure(state, done);
  if (done.kind() == Kind::Interrupted) {
    static_cast<void>(CloseReport(state));
    state.inputFileNo.Close();
    return Outcome::Interrupted;
  }
  if (!done.ok()) {
    FailRun(state, done);
    return Outcome::Failed;
  }
  state.inputFileNo.Close();
  const std::string message = varnex::DecimalText(recordsWritten) + "    Records Have Been Written";
  state.runDecided = true;
  state.window.cmdVRF1Enabled = true;
  try {
    state.ui.ShowMessage(message, "DONE", MessageIcon::Information);
    if (!state.counts.endMarkerMet) {
      state.ui.ShowMessage(state.inputPath + " has no end marker: the file may be incomplete",
                           "WARNING", MessageIcon::Exclamation);
    }
  } catch (const std::bad_alloc&) {
  }
  return state.counts.endMarkerMet ? Outcome::Completed : Outcome::Warned;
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
    return varnex::Status::Failure(state.inputPath, "");  // no reason of the system's
  }
  state.fromDisk = varnex::LabelDisk(label);
  state.window.lblRpt1 = TaxilStatusLine(state);
  return varnex::Status::Ok();
}

varnex::Outcome RunTaxilReport(varnex::RunState& state) {
  state.fileOk = true;
  state.runDecided = false;
  state.counts = {};
  state.outputFiles.StartRun();
  try {
    return GenerateReport(state);
  } catch (const std::bad_alloc&) {
    if (state.runDecided)
      return state.counts.endMarkerMet ? varnex::Outcome::Completed : varnex::Outcome::Warned;
    FailRun(state, varnex::Status::OutOfMemory());
    return varnex::Outcome::Failed;
  }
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
