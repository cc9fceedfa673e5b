#include "detail/folder_claim.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <regex>
#include <set>

#include "core/field_codecs.h"
#include "core/paths.h"
#include "detail/extraction_run.h"
#include "detail/output_layout.h"

namespace Modmain {
namespace {

using varnex::RunState;
using varnex::Status;

// A name a manifest may list: one file of the folder, neither a path elsewhere nor the
// manifest or the lock.
bool IsPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("/\\") == std::string::npos && name != varnex::kManifestName &&
         name != varnex::OutputFolder::kLockName;
}

varnex::ManifestInput InputOf(const RunState& state) {
  varnex::ManifestInput input;
  input.path = state.inputPath;
  input.absolutePath = varnex::NormalPath(state.inputPath);
  varnex::port::FileInfo info;
  if (varnex::port::DescribePath(state.inputPath, info) == 0) {
    input.size = info.size;
    input.modified = info.modified;
  }
  const auto text = [&state](std::int64_t value) { return varnex::HeaderNumberText(state, value); };
  input.takenOn = text(state.takenDay) + "/" + text(state.takenMonth) + "/" + text(state.takenYear);
  input.takenTime =
      text(state.takenHour) + ":" + text(state.takenMinute) + ":" + text(state.takenSecond);
  input.volumeName = state.volumeName;
  input.idficName = state.idficName;
  input.reportType = state.reportType;
  input.fromDisk = state.fromDisk;
  return input;
}

varnex::ManifestOptions OptionsOf(const RunState& state) {
  varnex::ManifestOptions options;
  options.mode = state.options.byCount ? "records" : "datewise";
  options.recordsPerFile = state.recordsPerFile;
  options.form = state.toolForm != varnex::ToolForm::None ? varnex::ToolFormName(state.toolForm)
                 : state.options.delimited                ? "delimited"
                                                          : "fixed width";
  options.delimiter = state.delimiter;
  for (int k = 1; k <= state.fieldCount; ++k)
    options.fields.push_back(kColumnNames[static_cast<std::size_t>(state.fieldList[k])]);
  options.selected = state.options.selectedOnly;
  options.callingFilter = state.callingFilter;
  options.calledFilter = state.calledFilter;
  return options;
}

// The inputs whose output the run writes: the current one, or every input of a merge.
std::vector<std::string> RunInputs(const RunState& state) {
  if (state.merge.active)
    return state.merge.inputs;
  return {state.inputPath};
}

// The folder's earlier manifest: whose output the folder holds, and which of its files that
// output is. A manifest of another input refuses the folder.
Status ReadEarlierClaim(const RunState& state, std::set<std::string>& claimed) {
  const varnex::OutputFolder& folder = state.outputFolder;
  std::string text;
  bool exists = false;
  if (Status read = folder.Read(varnex::kManifestName, text, exists); !read.ok())
    return read;
  if (!exists)
    return Status::Ok();
  std::vector<std::string> inputs;
  std::vector<std::string> names;
  if (!varnex::ReadManifest(text, inputs, names))
    return Status::Failure(Status::Kind::FolderOfUnknownRun, folder.path());
  // The run's own inputs: this one, or every input of a merge.
  std::set<std::string> ours;
  for (const std::string& path : RunInputs(state))
    ours.insert(varnex::AsKeptInManifest(varnex::NormalPath(path)));
  for (const std::string& input : inputs) {
    if (ours.count(input) != 0)
      continue;
    if (inputs.size() == 1)
      return Status::Failure(Status::Kind::FolderOfAnotherInput, folder.path(), input);
    // The output of a merge is one: only the merge of its inputs may replace it.
    std::string merged = inputs.front();
    for (std::size_t k = 1; k < inputs.size(); ++k)
      merged += ", " + inputs[k];
    return Status::Failure(Status::Kind::FolderOfAMerge, folder.path(), merged);
  }
  for (const std::string& name : names) {
    if (IsPlainName(name))
      claimed.insert(name);
  }
  return Status::Ok();
}

// Every name of the folder that looks like output is claimed by the manifest; an unclaimed
// symbolic link is named.
Status CheckUnclaimedNames(const RunState& state, const std::set<std::string>& claimed) {
  const varnex::OutputFolder& folder = state.outputFolder;
  std::vector<std::string> names;
  if (Status listed = folder.List(names); !listed.ok())
    return listed;
  for (const std::string& name : names) {
    if (!IsOutputName(name) || claimed.count(name) != 0)
      continue;
    varnex::port::FileInfo info;
    bool exists = false;
    if (Status described = folder.Describe(name, info, exists); !described.ok())
      return described;
    if (exists && info.link)
      return Status::Failure(folder.PathOf(name), varnex::kSymbolicLinkReason);
    return Status::Failure(Status::Kind::FolderOfUnknownRun, folder.path());
  }
  return Status::Ok();
}

// The files of the earlier run of this input go, but never an input of the run itself.
Status RemoveEarlierFiles(const RunState& state, const std::set<std::string>& claimed) {
  const varnex::OutputFolder& folder = state.outputFolder;
  std::vector<std::pair<std::string, varnex::port::FileIdentity>> inputs;
  for (const std::string& path : RunInputs(state)) {
    varnex::port::FileInfo input;
    if (varnex::port::DescribePath(path, input) == 0)
      inputs.emplace_back(path, input.identity);
  }
  for (const std::string& name : claimed) {
    varnex::port::FileInfo info;
    bool exists = false;
    if (Status described = folder.Describe(name, info, exists); !described.ok())
      return described;
    if (!exists)
      continue;
    for (const auto& [path, identity] : inputs) {
      if (!info.link && info.identity == identity)
        return Status::Failure(Status::Kind::OutputIsInput, path);
    }
    if (Status removed = folder.Remove(name); !removed.ok())
      return removed;
  }
  return Status::Ok();
}

}  // namespace

bool IsOutputName(const std::string& name) {
  static const std::regex kOutputName(R"((Det_.*|file[0-9]+)\.(txt|csv|jsonl))");
  return std::regex_match(name, kOutputName);
}

Status ClaimOutputFolder(RunState& state, std::error_code created) {
  varnex::OutputFolder& folder = state.outputFolder;
  Status opened = folder.Open(state.outputDir);
  if (!opened.ok()) {
    // A folder that could not be made is named with the reason of that step.
    varnex::port::FileInfo info;
    if (created && varnex::port::DescribePath(state.outputDir, info) != 0)
      return Status::FromErrno(state.outputDir, created.value());
    if (opened.kind() == Status::Kind::System &&
        varnex::port::DescribePath(state.outputDir, info) == 0 && !info.directory)
      return Status::FromErrno(state.outputDir, ENOTDIR);
    return opened;
  }
  std::set<std::string> claimed;
  Status claim = ReadEarlierClaim(state, claimed);
  if (claim.ok())
    claim = CheckUnclaimedNames(state, claimed);
  if (claim.ok())
    claim = RemoveEarlierFiles(state, claimed);
  if (!claim.ok()) {
    folder.Release();
    return claim;
  }
  state.manifest = {};
  state.manifest.inputs.push_back(InputOf(state));
  return Status::Ok();
}

Status ListMergedInput(RunState& state) {
  state.manifest.inputs.push_back(InputOf(state));
  return Status::Ok();
}

Status StartManifest(RunState& state) {
  if (!state.outputFolder.is_open())
    return Status::Ok();
  state.manifest.options = OptionsOf(state);
  return KeepManifest(state, false);
}

Status ListBeforeMaking(RunState& state, const std::string& name,
                        const std::vector<std::string>& ahead) {
  varnex::RunManifest& manifest = state.manifest;
  if (!manifest.Add(name))
    return Status::Ok();
  for (const std::string& next : ahead)
    manifest.Add(next);
  return KeepManifest(state, false);
}

varnex::ManifestCounts CountsSoFar(const RunState& state) {
  const varnex::ManifestCounts& before = state.merge.countsBefore;
  const bool first = !state.merge.continues;
  return {before.blocks + state.blockCount,
          before.recordsRead + state.recordsRead,
          before.linesWritten + state.linesWritten,
          before.notSelected + state.recordsNotSelected,
          before.blank + state.recordsBlank,
          (first || before.endOfDataMet) && state.endOfData,
          before.damagedBlocksSkipped + state.damage.BlocksSkipped(),
          before.damagedRecords + state.damage.Records()};
}

std::vector<varnex::ManifestDamage> DamageSoFar(const RunState& state) {
  std::vector<varnex::ManifestDamage> damage = state.merge.damageBefore;
  for (const varnex::DamagedStretch& stretch : state.damage.stretches())
    damage.push_back({state.inputPath, stretch});
  return damage;
}

Status KeepManifest(RunState& state, bool completed) {
  if (!state.outputFolder.is_open())
    return Status::Ok();
  varnex::RunManifest& manifest = state.manifest;
  manifest.counts = CountsSoFar(state);
  manifest.damage = DamageSoFar(state);
  manifest.completed = completed;
  manifest.warnings = state.merge.warningsBefore;
  if (completed) {
    for (std::string& warning : RunWarnings(state))
      manifest.warnings.push_back(std::move(warning));
  }
  return state.outputFolder.Replace(varnex::kManifestName, manifest.Text());
}

void ReleaseOutputFolder(RunState& state) {
  state.outputFolder.Release();
}

}  // namespace Modmain
