// Batch: one varnex-cli command over several inputs. Each input runs on a run state of its own,
// exactly as one press of the buttons would on that file; the batch remembers the inputs, the
// output folders and reports the earlier inputs took and the files they wrote, so that a later
// input never writes over their files, never reads them and is never converted twice, and the
// data of each input, so that a byte copy of an earlier one is told. Inputs that run at once
// share one batch: its calls may come from any of them. The totals line and the exit status
// come from the inputs' results.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cli/input_runner.h"
#include "core/outcome.h"
#include "core/paths.h"
#include "core/run_state.h"
#include "port/file.h"

namespace varnex::cli {

class Batch {
 public:
  explicit Batch(std::size_t inputs) : inputs_(inputs) {}

  // Whether the batch has more than one input: only then is the totals line printed.
  bool Several() const { return inputs_ > 1; }
  // Takes `place` (an output folder or report, as PlaceKey gives it) for the current input;
  // false when an earlier input of the batch took it.
  bool Take(const std::string& place);
  // Notes `input` as given to the batch; the input given before that is the same file (by
  // identity), if any.
  std::optional<std::string> NoteInput(const std::string& input);
  // Whether an earlier input may write `input`: it lies in a folder an earlier input took, or is
  // a report one took. Such an input waits for the earlier inputs to end before it is looked at.
  bool MayBeWrittenByEarlier(const std::string& input) const;
  // The files an input wrote, and whether `path` names one of them (by identity).
  void NoteWritten(const std::set<port::FileIdentity>& files);
  bool Wrote(const std::string& path) const;
  // Notes the data of `input` (its DataFingerprint); the input given before that has the same
  // data, if any.
  std::optional<std::string> NoteData(const std::string& fingerprint, const std::string& input);

 private:
  std::size_t inputs_;
  mutable std::mutex mutex_;
  std::set<std::string> places_;
  std::map<port::FileIdentity, std::string> given_;
  std::set<port::FileIdentity> written_;
  std::map<std::string, std::string> data_;
};

// "Totals: N inputs converted, M failed, K record lines written": an input counts as converted
// when its command ran to its end, also with a warning, and as failed in every other way.
std::string TotalsLine(const std::vector<InputResult>& results);
// The worst status of the inputs that started (cli/exit_status.h): failed when any failed, else
// warned when any warned, else completed.
int BatchExitStatus(const std::vector<InputResult>& results);
// The end of a batch or merge: the totals line when there are several inputs, and the exit
// status. An interrupt, and a stop that kept inputs from starting, give the stop's status; a
// stop that came after the last input had ended as it is reported changes neither.
int EndBatch(const std::vector<InputResult>& results, const Batch& batch, CliPort& port);

// The warning of an input whose data is that of an earlier input of the same command.
std::string SameDataText(const std::string& input, const std::string& earlier);

// The identity of the file `path` names; nullopt when it names none. Looked up once, it is
// compared with many paths by NamesFile.
std::optional<port::FileIdentity> FileIdentityOf(const std::string& path);
// Whether `path` names the file of `identity` (never when that is nullopt), as IsSameFile would.
bool NamesFile(const std::string& path, const std::optional<port::FileIdentity>& identity);

// The report of a TAXIL input in a report folder: the input's file name with its extension
// replaced by `ending` (OutputFileEnding of the run's form), in `reportDir` as typed but for its
// separators, which are the system's (`\` on Windows).
std::string ReportPathFor(const std::string& reportDir, const std::string& input,
                          const std::string& ending);

// The reconciliation line of a detail-billing run, from the run's own counters:
// "Summary: B blocks, R records read, W lines written, S not selected, K blank, end-of-data record
// met" (or "... not met"), then ", D damaged blocks skipped" when D > 0. R = W + S + K, plus 1
// when the end-of-data record was met: the records of skipped blocks are not read, and damaged
// records in the blocks read are counted apart (the WARNING and the manifest give them).
std::string DetailSummaryLine(const RunState& state);
// "Summary: W records written, K blank, end marker met" (or "not met").
std::string TaxilSummaryLine(const RunState& state);

}  // namespace varnex::cli
