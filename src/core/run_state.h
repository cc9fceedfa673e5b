// RunState: the one record through which the main window, the Basic Information dialog, the
// detail-billing extraction and the TAXIL report hand values to each other. There is one
// instance for the life of the program, handed by reference to every operation; nothing of it
// is saved. What one command leaves in it, the next one finds.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/field_text.h"
#include "core/input_reader.h"
#include "core/output_files.h"
#include "core/run_counts.h"
#include "core/run_manifest.h"
#include "core/text_writer.h"
#include "core/tool_forms.h"
#include "core/ui_port.h"
#include "core/window_values.h"

namespace varnex {

// The eight option buttons rad(0) to rad(7) as they were when Extract Data was pressed.
struct OptionSnapshot {
  bool multiFile = false;
  bool singleFile = false;
  bool fixedWidth = false;
  bool delimited = false;
  bool byDate = false;
  bool byCount = false;
  bool allRecords = false;
  bool selectedOnly = false;
};

// The three report types a label can give.
inline constexpr const char* kReportDetailBilling = "Detail Billing";
inline constexpr const char* kReportTaxil = "Taxil";
inline constexpr const char* kReportUndefined = "Un Defined";

// One input of a merge: several detail-billing inputs converted into one output, in the order
// given, as if their records were one file. What the inputs before the current one leave for it.
struct MergeState {
  bool active = false;     // the run is one input of a merge
  bool continues = false;  // an earlier input started the output: its folder stays claimed, its
                           // files go on (a date file or numbered file met again is appended to)
  bool last = true;        // no input comes after this one: the output is finished with it
  std::vector<std::string> inputs;           // every input of the merge, as given
  std::int64_t linesBefore = 0;              // the record lines the earlier inputs wrote
  ManifestCounts countsBefore;               // and their counts, which the manifest sums
  std::vector<ManifestDamage> damageBefore;  // and their damaged stretches
  std::vector<std::string> warningsBefore;
};

struct RunState {
  RunState(UiPort& ui, const Clock& clock) : ui(ui), clock(clock) {}
  RunState(const RunState&) = delete;
  RunState& operator=(const RunState&) = delete;

  UiPort& ui;
  const Clock& clock;
  WindowValues window;

  // Files and paths.
  std::string inputPath;   // shared by txtIPF and txtIPF1, whichever changed last
  std::string outputPath;  // the output file the detail-billing run opened last
  std::string reportPath;  // the TAXIL report file, from txtOPF1
  InputReader inputFileNo;
  TextWriter outputFileNo;

  // Label and header (HeaderInfo).
  int headerOffset = 0;  // 928 or 0
  int blockExtra = 0;    // 4 or 0
  std::string labelHex;
  std::string reportType;
  bool fileOk = false;
  int takenYear = 0;
  std::int16_t takenDayOfYear = 0;
  int takenMonth = 0;
  std::int64_t takenDay = 0;
  int takenHour = 0;
  int takenMinute = 0;
  int takenSecond = 0;
  std::string fromDisk;
  std::string volumeName;
  std::string idficName;
  // False until a header was decoded: the header numbers then read as empty text.
  bool headerDecoded = false;

  // Options and settings.
  OptionSnapshot options;
  std::int32_t recordsPerFile = 0;
  std::string callingFilter;
  std::string calledFilter;
  std::string delimiter;
  // The command line's --format, for both jobs: a form for tools over the window's.
  ToolForm toolForm = ToolForm::None;
  std::array<int, kFieldCount + 1> fieldList{};  // entries 1..fieldCount; [0] unused
  int fieldCount = 0;

  // Run progress.
  std::int64_t blockCount = 0;
  std::int64_t blockIndex = 0;
  std::int64_t progressStep = 0;
  std::int64_t recordCount = 0;
  bool endOfData = false;
  // The run has ended as it will be reported: its files on the disk, its manifest completed.
  bool runDecided = false;
  std::chrono::steady_clock::time_point runStarted{};
  RunCounts counts;  // of the last run or report, either job

  // Set by the command line; the window leaves them as they are.
  std::string outputParent;  // where the output folder is made (empty: beside the input)
  // The single file or the TAXIL report is the process's standard output.
  bool toStandardOutput = false;
  // The threads each run of an input takes (--threads): 1 walks its blocks on the run's own
  // thread; 0 takes the default (DefaultThreads in core/run_threads.h).
  int threads = 0;
  MergeState merge;

  // Output-policy state.
  std::string outputDir;
  std::int64_t fileSequence = 0;
  std::int64_t lastSplitCount = 0;
  std::int32_t curDateKey = kNoDateKey;  // the two day bytes of the current record's date
  bool appendMode = false;
  // The files of the output and their account: outputFileNo among them, the date files kept
  // open beside it, the output folder and its manifest.
  OutputFiles outputFiles{outputFileNo};
};

// The load step of the main window: caption, input and report paths, the date line, the
// version, the records per file, and the selection of "Multi File " and "Fixed Width" with
// their enabling rules.
void LoadMainWindow(RunState& state);

// The change handlers of the edit boxes that write the run state.
void OnInputPathChanged(RunState& state, const std::string& text);   // txtIPF and txtIPF1
void OnReportPathChanged(RunState& state, const std::string& text);  // txtOPF1
// txtRec: an emptied box becomes "0"; recordsPerFile takes the box's number.
void OnRecordsTextChanged(RunState& state);

// A header number (takenDay, takenYear, ...) as plain decimal text; empty before any header
// was decoded.
std::string HeaderNumberText(const RunState& state, std::int64_t value);

// Closes every file the program has open: the input and the output files.
void CloseAllFiles(RunState& state);

}  // namespace varnex
