// Fuzz target: a whole detail-billing extraction of an arbitrary file, as Extract Data and
// Proceed run it. The first bytes choose the mode (Single File, No of Records, Datewise), fixed
// or delimited lines or a form for tools (CSV, JSON Lines), all or selected records with their
// filters, the records per file, the ticked fields, the delimiter and an injected read or write
// fault; the rest is the input file, in the target's folder, where the run also makes its
// output directory.
//
// A run ends in the summary or in one message naming the file at fault, never both; the
// summary's count is the number of record lines written; an injected fault never ends in the
// summary. The run has workers beside it; without a fault, the same run on one thread shows the
// same messages and leaves the same files, byte for byte.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/run_manifest.h"
#include "core/window_values.h"
#include "detail/extraction_request.h"
#include "detail/extraction_run.h"
#include "detail/output_policies.h"
#include "fuzz_target.h"
#include "support/recording_port.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using varnex::fuzz::FuzzCheck;
using varnex::fuzz::InjectedFault;

constexpr const char* kSummaryTitle = "Data Extraction Completed";

enum class Mode { Single, ByCount, ByDate };

// The record lines of an output file: every line of a delimited file, every line of a CSV file
// but its header row, every object of a JSON Lines file (-1 for a line that is none).
std::int64_t RecordLines(const std::string& text, varnex::ToolForm form) {
  switch (form) {
    case varnex::ToolForm::None:
      return varnex::fuzz::LineCount(text);
    case varnex::ToolForm::Csv:
      return varnex::fuzz::LineCount(text) - 1;
    case varnex::ToolForm::JsonLines:
      break;
  }
  return varnex::fuzz::JsonLinesCount(text);
}

// The record lines of every output file of the run (delimited or in a form for tools).
std::int64_t OutputLines(const std::string& single, const std::string& outputDir,
                         varnex::ToolForm form) {
  if (!single.empty())
    return RecordLines(varnex::testing::ReadFileBytes(single), form);
  std::int64_t lines = 0;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(outputDir, error)) {
    if (entry.path().filename().string() != varnex::kManifestName)
      lines += RecordLines(varnex::testing::ReadFileBytes(entry.path().string()), form);
  }
  return lines;
}

// What a run left: the files of its output folder by name and its single file (none: "").
std::map<std::string, std::string> OutputOf(const std::string& outputDir,
                                            const std::string& single) {
  std::map<std::string, std::string> files;
  std::error_code error;
  for (const auto& entry : fs::recursive_directory_iterator(outputDir, error)) {
    if (entry.is_regular_file())
      files[entry.path().string()] = varnex::testing::ReadFileBytes(entry.path().string());
  }
  if (!single.empty() && fs::exists(single))
    files[single] = varnex::testing::ReadFileBytes(single);
  return files;
}

// The run of `chosen` on one thread, of the same input into the same places, once the run with
// workers (its messages and the files it left) is moved out of the way.
void CheckOneThreadGivesTheSame(const varnex::WindowValues& chosen, varnex::ToolForm form,
                                const varnex::testing::RecordingPort& withWorkers,
                                const std::string& outputDir, const std::string& single) {
  const std::map<std::string, std::string> left = OutputOf(outputDir, single);
  std::error_code error;
  fs::remove_all(outputDir, error);
  if (!single.empty())
    fs::remove(single, error);
  varnex::testing::TestBench alone;
  alone.state.window = chosen;
  alone.state.toolForm = form;
  alone.state.threads = 1;
  varnex::OnInputPathChanged(alone.state, chosen.txtIPF);
  varnex::OnRecordsTextChanged(alone.state);
  Modmain::ClickExtractData(alone.state);
  if (alone.state.window.basicInfoOpen)
    (void)Modmain::RunExtraction(alone.state);
  varnex::CloseAllFiles(alone.state);
  FuzzCheck(alone.port.messages == withWorkers.messages,
            "the run on one thread shows the messages of the run with workers");
  FuzzCheck(OutputOf(outputDir, single) == left,
            "the run on one thread leaves the files of the run with workers");
}

}  // namespace

VARNEX_FUZZ_TARGET(FuzzExtraction) {
  varnex::fuzz::FuzzInput input(data, size);
  varnex::testing::TestBench bench;
  varnex::RunState& state = bench.state;
  varnex::WindowValues& window = state.window;
  const varnex::testing::TempDir folder;
  const std::string inputPath = folder.File("file0001.dat");
  const std::string singlePath = folder.File("single.txt");

  const std::uint8_t flags = input.TakeByte();
  const auto mode = static_cast<Mode>((flags & 3) % 3);
  const bool delimited = (flags & 4) != 0;
  if (mode == Mode::Single) {
    varnex::SelectOption(window, varnex::kRadSingleFile);
    window.txtSingFile = singlePath;
  }
  window.txtRec = std::to_string(input.TakeByte());
  if (mode == Mode::ByCount) {
    varnex::SelectOption(window, varnex::kRadByCount);
    varnex::OnRecordsTextChanged(state);
  }
  if (delimited)
    varnex::SelectOption(window, varnex::kRadDelimited);
  else
    state.toolForm = static_cast<varnex::ToolForm>((flags >> 4 & 3) % 3);
  if ((flags & 8) != 0)
    varnex::SelectOption(window, varnex::kRadSelectedOnly);
  const std::uint32_t ticks = static_cast<std::uint32_t>(input.TakeByte()) |
                              static_cast<std::uint32_t>(input.TakeByte()) << 8 |
                              static_cast<std::uint32_t>(input.TakeByte()) << 16;
  for (int i = 1; i <= varnex::kFieldCount; ++i) {
    window.optData[i] =
        (ticks >> (i - 1) & 1) != 0 ? varnex::CheckState::Checked : varnex::CheckState::Unchecked;
  }
  const std::uint8_t delimiter = input.TakeByte();
  window.combo1 = delimiter < varnex::kDelimiterNames.size()
                      ? std::string(varnex::kDelimiterNames[delimiter].item)
                      : input.TakeText(4);
  window.txtCgID = input.TakeText(12);
  window.txtCdID = input.TakeText(20);
  const std::uint8_t faultChoice = input.TakeByte();

  varnex::fuzz::WriteInputFile(inputPath, input.Rest());
  window.txtIPF = inputPath;
  varnex::OnInputPathChanged(state, inputPath);
  const varnex::WindowValues chosen = window;
  state.threads = 3;
  bool faultless = false;
  {
    const InjectedFault fault = InjectedFault::FromByte(faultChoice);
    faultless = fault.kind() == InjectedFault::Kind::None;
    Modmain::ClickExtractData(state);
    // Each input starts without an output folder, as in a folder of its own; on Windows the
    // folder is at the root of the drive, where the input before left its own.
    const std::string outputDir = Modmain::OutputDirectoryName(state);
    std::error_code error;
    fs::remove_all(outputDir, error);
    const varnex::Outcome outcome =
        window.basicInfoOpen ? Modmain::RunExtraction(state) : varnex::Outcome::Stopped;
    varnex::CloseAllFiles(state);

    int summaries = 0;
    int errors = 0;
    int warnings = 0;
    std::string summary;
    bool faultNamed = false;
    for (const auto& message : bench.port.messages) {
      summaries += message.title == kSummaryTitle ? 1 : 0;
      warnings += message.title == "WARNING" ? 1 : 0;
      if (message.title == kSummaryTitle)
        summary = message.text;
      errors += message.title == "ERROR" ? 1 : 0;
      // A write fault is in the single file or in a file of the output folder.
      const std::string& faultPath = fault.kind() == InjectedFault::Kind::Read ? inputPath
                                     : mode == Mode::Single                    ? singlePath
                                                                               : outputDir;
      faultNamed = faultNamed || message.text.rfind(faultPath, 0) == 0;
    }
    FuzzCheck(summaries + errors <= 1, "a run ends in at most one summary or error");
    FuzzCheck((summaries == 1) == varnex::RanToItsEnd(outcome),
              "a run ran to its end exactly when it showed its summary");
    FuzzCheck(!fault.fired() || (summaries == 0 && faultNamed),
              "an injected fault ends in a message naming the file, never the summary");
    const int expectedWarnings =
        varnex::RanToItsEnd(outcome)
            ? (state.counts.damage.empty() ? 0 : 1) + (state.endOfData ? 0 : 1)
            : 0;
    FuzzCheck(
        warnings == expectedWarnings && (warnings > 0) == (outcome == varnex::Outcome::Warned),
        "a run that met damage or no end-of-data record warns after its summary, once for "
        "each");
    if (summaries == 1) {
      const std::string total = "Total " + std::to_string(state.recordCount) + " ";
      FuzzCheck(summary.find(total) != std::string::npos, "the summary counts the record lines");
      FuzzCheck(state.counts.recordsRead == state.recordCount + state.counts.recordsNotSelected +
                                                state.counts.recordsBlank +
                                                (state.endOfData ? 1 : 0),
                "every record read is written, not selected, blank or the end of the data");
      if (delimited || state.toolForm != varnex::ToolForm::None) {
        FuzzCheck(OutputLines(mode == Mode::Single ? singlePath : "", state.outputDir,
                              state.toolForm) == state.recordCount,
                  "every counted record line is in the output");
      }
    }
  }
  if (faultless) {
    CheckOneThreadGivesTheSame(chosen, state.toolForm, bench.port,
                               Modmain::OutputDirectoryName(state),
                               mode == Mode::Single ? singlePath : "");
  }
  return 0;
}
