// Batch: one varnex-cli command over several inputs. Each input runs on a run state of its own,
// exactly as one press of the buttons would on that file; the batch remembers the inputs, the
// output folders and reports the earlier inputs took and the files they wrote, so that a later
// input never writes over their files, never reads them and is never converted twice, and counts
// the inputs and record lines for the totals line. Inputs that run at once share one batch: its
// calls may come from any of them.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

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
  // One input done, with how its command ended and the record lines it wrote. An input counts
  // as converted when its command ran to its end, also with a warning.
  void Count(Outcome outcome, std::int64_t linesWritten);
  // "Totals: N inputs converted, M failed, K record lines written"
  std::string TotalsLine() const;
  // The worst of the inputs: 1 when any failed, else 3 when any warned, else 0.
  int ExitStatus() const;

 private:
  std::size_t inputs_;
  mutable std::mutex mutex_;
  std::set<std::string> places_;
  std::map<port::FileIdentity, std::string> given_;
  std::set<port::FileIdentity> written_;
  std::int64_t converted_ = 0;
  std::int64_t failed_ = 0;
  std::int64_t warned_ = 0;
  std::int64_t lines_ = 0;
};

// The identity of the file `path` names; nullopt when it names none. Looked up once, it is
// compared with many paths by NamesFile.
std::optional<port::FileIdentity> FileIdentityOf(const std::string& path);
// Whether `path` names the file of `identity` (never when that is nullopt), as IsSameFile would.
bool NamesFile(const std::string& path, const std::optional<port::FileIdentity>& identity);

// The report of a TAXIL input in a report folder: the input's file name with its extension
// replaced by `ending` (OutputFileEnding of the run's form), in `reportDir` as typed.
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
