// Fuzz target: a whole TAXIL report of an arbitrary file, as Generate Report runs it. The
// first bytes choose the ticked columns and an injected read or write fault; the rest is the
// input file, in the target's folder beside the report. A report ends in the "DONE" message or
// in one message naming the file at fault, and an injected fault never ends in "DONE". The report
// has workers beside it; without a fault, the same report on one thread shows the same messages
// and writes the same bytes.
#include <cerrno>
#include <filesystem>
#include <string>

#include "fuzz_target.h"
#include "port/file.h"
#include "support/recording_port.h"
#include "support/temp_dir.h"
#include "taxil/taxil_report.h"

namespace {

using varnex::fuzz::FuzzCheck;
using varnex::fuzz::InjectedFault;

// The report of the same input into the same report on one thread, once the report with workers
// (its messages and its bytes) is moved out of the way.
void CheckOneThreadGivesTheSame(const varnex::WindowValues& columns,
                                const varnex::testing::RecordingPort& withWorkers) {
  const std::string& report = columns.txtOPF1;
  const bool made = std::filesystem::exists(report);
  const std::string written = made ? varnex::testing::ReadFileBytes(report) : "";
  std::error_code error;
  std::filesystem::remove(report, error);
  varnex::testing::TestBench alone;
  alone.state.window = columns;
  alone.state.threads = 1;
  varnex::OnInputPathChanged(alone.state, columns.txtIPF1);
  varnex::OnReportPathChanged(alone.state, report);
  (void)ModTaxil::RunTaxilReport(alone.state);
  varnex::CloseAllFiles(alone.state);
  FuzzCheck(alone.port.messages == withWorkers.messages,
            "the report on one thread shows the messages of the report with workers");
  FuzzCheck(made == std::filesystem::exists(report) &&
                (!made || varnex::testing::ReadFileBytes(report) == written),
            "the report on one thread is the report with workers, byte for byte");
}

}  // namespace

VARNEX_FUZZ_TARGET(FuzzTaxilReport) {
  varnex::fuzz::FuzzInput input(data, size);
  varnex::testing::TestBench bench;
  varnex::RunState& state = bench.state;
  varnex::WindowValues& window = state.window;
  const varnex::testing::TempDir folder;
  const std::string inputPath = folder.File("taxil0001.dat");
  const std::string reportPath = folder.File("report.txt");

  const unsigned ticks = input.TakeByte() | static_cast<unsigned>(input.TakeByte()) << 8;
  for (int column = 0; column < varnex::kTaxilColumnCount; ++column) {
    window.taxilColumns[column] =
        (ticks >> column & 1) != 0 ? varnex::CheckState::Checked : varnex::CheckState::Unchecked;
  }
  const std::uint8_t faultChoice = input.TakeByte();
  state.threads = 3;
  bool faultless = false;
  varnex::fuzz::WriteInputFile(inputPath, input.Rest());
  window.txtIPF1 = inputPath;
  varnex::OnInputPathChanged(state, inputPath);
  window.txtOPF1 = reportPath;
  varnex::OnReportPathChanged(state, reportPath);
  const varnex::WindowValues columns = window;
  {
    const InjectedFault fault = InjectedFault::FromByte(faultChoice);
    faultless = fault.kind() == InjectedFault::Kind::None;
    const varnex::Outcome outcome = ModTaxil::RunTaxilReport(state);
    varnex::CloseAllFiles(state);

    int done = 0;
    int errors = 0;
    bool faultNamed = false;
    const std::string& faultPath =
        fault.kind() == InjectedFault::Kind::Read ? inputPath : reportPath;
    for (const auto& message : bench.port.messages) {
      done += message.title == "DONE" ? 1 : 0;
      errors += message.title == "ERROR" ? 1 : 0;
      const std::string reason = fault.kind() == InjectedFault::Kind::Read
                                     ? " could not be read: " + varnex::port::ErrorText(EIO)
                                     : " could not be written: " + varnex::port::ErrorText(ENOSPC);
      faultNamed = faultNamed || message.text == faultPath + reason;
    }
    FuzzCheck(done + errors <= 1, "a report ends in at most one DONE or error");
    FuzzCheck((done == 1) == varnex::RanToItsEnd(outcome),
              "a report ran to its end exactly when it showed DONE");
    FuzzCheck(outcome != varnex::Outcome::Warned ||
                  (!state.counts.endMarkerMet && bench.port.messages.back().title == "WARNING"),
              "a report without its end marker warns after DONE");
    FuzzCheck(outcome != varnex::Outcome::Completed || state.counts.endMarkerMet,
              "a report completes only at its end marker");
    FuzzCheck(done == 0 || window.cmdVRF1Enabled, "a finished report can be viewed");
    FuzzCheck(!fault.fired() || (done == 0 && faultNamed),
              "an injected fault ends in a message naming the file, never DONE");
  }
  if (faultless) {
    CheckOneThreadGivesTheSame(columns, bench.port);
  }
  return 0;
}
