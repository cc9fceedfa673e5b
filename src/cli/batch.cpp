#include "cli/batch.h"

#include <filesystem>
#include <system_error>

#include "cli/exit_status.h"
#include "core/field_codecs.h"
#include "core/stop_request.h"
#include "port/file.h"

namespace varnex::cli {

bool Batch::Take(const std::string& place) {
  const std::lock_guard<std::mutex> lock(mutex_);
  return places_.insert(place).second;
}

std::optional<std::string> Batch::NoteInput(const std::string& input) {
  port::FileInfo info;
  if (port::DescribePath(input, info) != 0)
    return std::nullopt;  // no file to be the same as another: its run says what is wrong
  const std::lock_guard<std::mutex> lock(mutex_);
  // An existing entry is left alone, so a third naming of a file is still reported against the
  // first.
  const auto [given, added] = given_.emplace(info.identity, input);
  if (added)
    return std::nullopt;
  return given->second;
}

bool Batch::MayBeWrittenByEarlier(const std::string& input) const {
  const std::string itself = PlaceKey(input);
  const std::string folder = PlaceKey(port::TextOf(port::PathOf(input).parent_path()));
  const std::optional<port::FileIdentity> identity = FileIdentityOf(input);
  const std::lock_guard<std::mutex> lock(mutex_);
  for (const std::string& place : places_) {
    if (place == itself || place == folder || NamesFile(place, identity))
      return true;
  }
  return false;
}

std::optional<std::string> Batch::NoteData(const std::string& fingerprint,
                                           const std::string& input) {
  if (fingerprint.empty())
    return std::nullopt;
  const std::lock_guard<std::mutex> lock(mutex_);
  const auto [noted, added] = data_.emplace(fingerprint, input);
  if (added)
    return std::nullopt;
  return noted->second;
}

void Batch::NoteWritten(const std::set<port::FileIdentity>& files) {
  const std::lock_guard<std::mutex> lock(mutex_);
  written_.insert(files.begin(), files.end());
}

bool Batch::Wrote(const std::string& path) const {
  const std::optional<port::FileIdentity> identity = FileIdentityOf(path);
  const std::lock_guard<std::mutex> lock(mutex_);
  return identity && written_.count(*identity) != 0;
}

int BatchExitStatus(const std::vector<InputResult>& results) {
  int worst = kExitCompleted;
  for (const InputResult& result : results) {
    if (!result.started)
      continue;
    if (!RanToItsEnd(result.outcome))
      return kExitFailed;
    if (ExitStatusOf(result.outcome) == kExitWarned)
      worst = kExitWarned;
  }
  return worst;
}

int EndBatch(const std::vector<InputResult>& results, const Batch& batch, CliPort& port) {
  for (const InputResult& result : results) {
    if (result.outcome == Outcome::Interrupted)
      return ExitStatusOf(Outcome::Interrupted);
  }
  if (StopKeptInputsFromStarting(results))
    return SignalExitStatus(StopSignal());
  if (batch.Several())
    port.PrintAccountLine(TotalsLine(results));
  return BatchExitStatus(results);
}

std::string TotalsLine(const std::vector<InputResult>& results) {
  std::int64_t converted = 0;
  std::int64_t failed = 0;
  std::int64_t lines = 0;
  for (const InputResult& result : results) {
    ++(RanToItsEnd(result.outcome) ? converted : failed);
    lines += result.lines;
  }
  return "Totals: " + DecimalText(converted) + " inputs converted, " + DecimalText(failed) +
         " failed, " + DecimalText(lines) + " record lines written";
}

std::string SameDataText(const std::string& input, const std::string& earlier) {
  return input + " has the same data as " + earlier + ": a copy?";
}

std::optional<port::FileIdentity> FileIdentityOf(const std::string& path) {
  port::FileInfo info;
  if (path.empty() || port::DescribePath(path, info) != 0)
    return std::nullopt;
  return info.identity;
}

bool NamesFile(const std::string& path, const std::optional<port::FileIdentity>& identity) {
  // Two nullopts compare equal, so without the first test two paths that name no file would count
  // as the same file.
  return identity && FileIdentityOf(path) == identity;
}

std::string ReportPathFor(const std::string& reportDir, const std::string& input,
                          const std::string& ending) {
  std::filesystem::path name = port::PathOf(input).filename();
  name.replace_extension(ending);
  // A path the program builds: with the system's separator between all its names (on Windows
  // `\`, also where DIR was typed with `/`).
  return port::TextOf((port::PathOf(reportDir) / name).make_preferred());
}

std::string DetailSummaryLine(const RunState& state) {
  const RunCounts& counts = state.counts;
  const std::int64_t skipped = counts.damage.BlocksSkipped();
  return "Summary: " + DecimalText(state.blockCount) + " blocks, " +
         DecimalText(counts.recordsRead) + " records read, " +
         DecimalText(state.outputFiles.linesWritten()) + " lines written, " +
         DecimalText(counts.recordsNotSelected) + " not selected, " +
         DecimalText(counts.recordsBlank) + " blank, " +
         (state.endOfData ? "end-of-data record met" : "end-of-data record not met") +
         (skipped > 0 ? ", " + DecimalText(skipped) + " damaged blocks skipped" : "");
}

std::string TaxilSummaryLine(const RunState& state) {
  return "Summary: " + DecimalText(state.outputFiles.linesWritten()) + " records written, " +
         DecimalText(state.counts.recordsBlank) + " blank, " +
         (state.counts.endMarkerMet ? "end marker met" : "end marker not met");
}

}  // namespace varnex::cli
