#include "detail/folder_claim.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <set>

#include "core/field_codecs.h"
#include "core/paths.h"
#include "detail/output_layout.h"
#include "detail/output_names.h"
#include "detail/run_warnings.h"

namespace Modmain {
namespace {

using varnex::RunState;
using varnex::Status;

varnex::ManifestInput InputOf(const RunState& state) {
  varnex::ManifestInput input;
  input.path = state.inputPath;
  input.absolutePath = varnex::NormalPath(state.inputPath);
  input.resolvedPath = varnex::ResolvedPath(state.inputPath);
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
  // A tool form outranks the delimited option, in the same order as the record lines choose their
  // form.
  options.form = state.toolForm != varnex::ToolForm::None ? varnex::ToolFormName(state.toolForm)
                 : state.options.delimited                ? "delimited"
                                                          : "fixed width";
  options.delimiter = state.delimiter;
  // fieldList counts from 1 and holds field numbers, which index kColumnNames directly; slot 0 of
  // both is no field.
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

// The identities of the run's inputs that exist: no name the run removes or replaces may be one.
std::vector<varnex::port::FileIdentity> InputIdentities(const std::vector<std::string>& inputs) {
  std::vector<varnex::port::FileIdentity> identities;
  for (const std::string& path : inputs) {
    varnex::port::FileInfo input;
    if (varnex::port::DescribePath(path, input) == 0)
      identities.push_back(input.identity);
  }
  return identities;
}

bool IsOneOf(const varnex::port::FileInfo& info,
             const std::vector<varnex::port::FileIdentity>& inputs) {
  return !info.link && std::find(inputs.begin(), inputs.end(), info.identity) != inputs.end();
}

// The run's inputs as a manifest of `version` names them: by the place their paths resolve to
// from the second version on (core/paths.h), by the absolute path as the first version kept it.
std::set<std::string> KeysOfInputs(const std::vector<std::string>& inputs, int version) {
  std::set<std::string> keys;
  for (const std::string& input : inputs) {
    keys.insert(version == 1 ? varnex::AsKeptInFirstVersion(varnex::NormalPath(input))
                             : varnex::PlaceKey(input));
  }
  return keys;
}

std::string KeyOfListed(const varnex::EarlierManifest::Input& listed, int version) {
  return version == 1 ? listed.absolutePath : varnex::PlaceKeyOfResolved(listed.resolvedPath);
}

// The folder's earlier manifest: whose output the folder holds, and which of its files that
// output is. A manifest of another input refuses the folder; one that lists no input, or a name
// no run of this program makes, is no claim. Leftovers of a run that ended before it removed
// the files it had moved aside are the earlier run's too.
Status ReadEarlierClaim(varnex::OutputFiles& files, const std::vector<std::string>& inputs,
                        std::set<std::string>& claimed) {
  const varnex::OutputFolder& folder = files.folder();
  std::string& text = files.earlierManifest.text;
  bool& exists = files.earlierManifest.exists;
  if (Status read = folder.Read(varnex::kManifestName, text, exists); !read.ok())
    return read;
  std::vector<std::string> aside;
  bool asideExists = false;
  if (Status listed = folder.ListAside(aside, asideExists); !listed.ok())
    return listed;
  if (!exists) {
    if (asideExists)
      return Status::Failure(Status::Kind::FolderOfUnknownRun, folder.path());
    return Status::Ok();
  }
  varnex::EarlierManifest manifest;
  if (!varnex::ReadManifest(text, manifest) || manifest.inputs.empty() ||
      !std::all_of(manifest.fileNames.begin(), manifest.fileNames.end(), IsOutputName))
    return Status::Failure(Status::Kind::FolderOfUnknownRun, folder.path());
  const std::set<std::string> ours = KeysOfInputs(inputs, manifest.version);
  for (const varnex::EarlierManifest::Input& listed : manifest.inputs) {
    if (ours.count(KeyOfListed(listed, manifest.version)) != 0)
      continue;
    if (manifest.inputs.size() == 1)
      return Status::Failure(Status::Kind::FolderOfAnotherInput, folder.path(),
                             listed.absolutePath);
    // The output of a merge is one: only the merge of its inputs may replace it.
    std::string merged = manifest.inputs.front().absolutePath;
    for (std::size_t k = 1; k < manifest.inputs.size(); ++k)
      merged += ", " + manifest.inputs[k].absolutePath;
    return Status::Failure(Status::Kind::FolderOfAMerge, folder.path(), merged);
  }
  claimed.insert(manifest.fileNames.begin(), manifest.fileNames.end());
  return Status::Ok();
}

// Every name of the folder that looks like output is claimed by the manifest; an unclaimed
// symbolic link is named.
Status CheckUnclaimedNames(const varnex::OutputFolder& folder,
                           const std::set<std::string>& claimed) {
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

// The names the run replaces or removes besides the earlier files: the manifest, its
// temporary file, and what lies in the hidden folder of files moved aside. None may be an
// input, and the manifest's temporary file must be one the run can remove.
Status CheckBookkeeping(const varnex::OutputFolder& folder,
                        const std::vector<varnex::port::FileIdentity>& inputs) {
  const std::string temporary =
      std::string(varnex::kManifestName) + varnex::OutputFolder::kReplacementSuffix;
  for (const std::string& name : {std::string(varnex::kManifestName), temporary}) {
    varnex::port::FileInfo info;
    bool exists = false;
    if (Status described = folder.Describe(name, info, exists); !described.ok())
      return described;
    if (exists && IsOneOf(info, inputs))
      return Status::Failure(Status::Kind::OutputIsInput, folder.PathOf(name));
    if (exists && info.directory && name == temporary)
      return Status::FromErrno(folder.PathOf(name), EISDIR);
  }
  std::vector<std::string> aside;
  bool asideExists = false;
  if (Status listed = folder.ListAside(aside, asideExists); !listed.ok())
    return listed;
  for (const std::string& name : aside) {
    varnex::port::FileInfo info;
    if (Status described = folder.DescribeAside(name, info); !described.ok())
      return described;
    if (IsOneOf(info, inputs))
      return Status::Failure(Status::Kind::OutputIsInput, folder.PathOf(name));
  }
  return Status::Ok();
}

// The files of the earlier run that are there, each checked before any is moved: never an
// input, never a folder, never a file another conversion holds.
Status CheckEarlierFiles(const varnex::OutputFolder& folder, const std::set<std::string>& claimed,
                         const std::vector<varnex::port::FileIdentity>& inputs,
                         std::vector<std::string>& present) {
  for (const std::string& name : claimed) {
    varnex::port::FileInfo info;
    bool exists = false;
    if (Status described = folder.Describe(name, info, exists); !described.ok())
      return described;
    if (!exists)
      continue;
    if (IsOneOf(info, inputs))
      return Status::Failure(Status::Kind::OutputIsInput, folder.PathOf(name));
    if (info.directory)
      return Status::FromErrno(folder.PathOf(name), EISDIR, Status::Step::MoveAside);
    if (Status free = folder.CheckNotInUse(name); !free.ok())
      return free;
    present.push_back(name);
  }
  return Status::Ok();
}

// A folder that was there before the run and that others may change is not the run's: others
// could put files into it, or take them, while it writes.
Status CheckOwnership(const varnex::OutputFolder& folder, bool made) {
  varnex::port::FileInfo info;
  if (made || varnex::port::Describe(folder.file(), info) != 0)
    return Status::Ok();
  if (!info.ownedByUser || info.writableByOthers)
    return Status::Failure(Status::Kind::FolderOthersMayChange, folder.path());
  return Status::Ok();
}

// Every check of the claim, in order, before anything of the folder changes; then the earlier
// run's files are moved aside.
Status TakeFolder(varnex::OutputFiles& files, const std::vector<std::string>& inputs, bool made) {
  varnex::OutputFolder& folder = files.folder();
  const std::vector<varnex::port::FileIdentity> identities = InputIdentities(inputs);
  std::set<std::string> claimed;
  std::vector<std::string> present;
  Status claim = CheckOwnership(folder, made);
  if (claim.ok())
    claim = ReadEarlierClaim(files, inputs, claimed);
  if (claim.ok())
    claim = CheckUnclaimedNames(folder, claimed);
  if (claim.ok())
    claim = CheckBookkeeping(folder, identities);
  if (claim.ok())
    claim = CheckEarlierFiles(folder, claimed, identities, present);
  if (claim.ok())
    claim = folder.MoveAside(present);
  return claim;
}

}  // namespace

Status ClaimOutputFolder(RunState& state, const OutputDirCreation& creation) {
  varnex::OutputFiles& files = state.outputFiles;
  varnex::OutputFolder& folder = files.folder();
  const std::vector<std::string> inputs = RunInputs(state);
  files.manifestWritten = false;
  Status opened = folder.Open(state.outputDir, InputIdentities(inputs));
  if (!opened.ok()) {
    // A folder that could not be made is named with the reason of that step.
    varnex::port::FileInfo info;
    if (!creation.failure.ok() && varnex::port::DescribePath(state.outputDir, info) != 0)
      return creation.failure;
    if (opened.kind() == Status::Kind::System &&
        varnex::port::DescribePath(state.outputDir, info) == 0 && !info.directory)
      return Status::FromErrno(state.outputDir, ENOTDIR);
    return opened;
  }
  if (Status claim = TakeFolder(files, inputs, creation.made); !claim.ok()) {
    folder.Release();
    return claim;
  }
  files.manifest() = {};
  files.manifest().inputs.push_back(InputOf(state));
  return Status::Ok();
}

Status ListMergedInput(RunState& state) {
  state.outputFiles.manifest().inputs.push_back(InputOf(state));
  return Status::Ok();
}

Status StartManifest(RunState& state) {
  if (!state.outputFiles.folder().is_open())
    return Status::Ok();
  state.outputFiles.manifest().options = OptionsOf(state);
  return KeepManifest(state, false);
}

varnex::ManifestCounts CountsSoFar(const RunState& state) {
  const varnex::ManifestCounts& before = state.merge.countsBefore;
  const bool first = !state.merge.continues;
  return {before.blocks + state.blockCount,
          before.recordsRead + state.counts.recordsRead,
          before.linesWritten + state.outputFiles.linesWritten(),
          before.notSelected + state.counts.recordsNotSelected,
          before.blank + state.counts.recordsBlank,
          (first || before.endOfDataMet) && state.endOfData,
          before.damagedBlocksSkipped + state.counts.damage.BlocksSkipped(),
          before.damagedRecords + state.counts.damage.Records()};
}

std::vector<varnex::ManifestDamage> DamageSoFar(const RunState& state) {
  std::vector<varnex::ManifestDamage> damage = state.merge.damageBefore;
  for (const varnex::DamagedStretch& stretch : state.counts.damage.stretches())
    damage.push_back({state.inputPath, stretch});
  return damage;
}

Status KeepManifest(RunState& state, bool completed) {
  varnex::OutputFiles& files = state.outputFiles;
  if (!files.folder().is_open())
    return Status::Ok();
  varnex::RunManifest& manifest = files.manifest();
  manifest.counts = CountsSoFar(state);
  manifest.damage = DamageSoFar(state);
  manifest.completed = completed;
  manifest.warnings = state.merge.warningsBefore;
  if (completed) {
    for (std::string& warning : RunWarnings(state))
      manifest.warnings.push_back(std::move(warning));
  }
  Status written = files.folder().Replace(varnex::kManifestName, manifest.Text());
  if (written.ok())
    files.manifestWritten = true;
  return written;
}

void ReleaseOutputFolder(RunState& state) {
  varnex::OutputFiles& files = state.outputFiles;
  varnex::OutputFolder& folder = files.folder();
  if (!folder.is_open())
    return;
  // Once the run has files of its own, its manifest lists them and no longer the earlier ones:
  // those go. A rerun that made none leaves the folder as it was, its earlier manifest too; a
  // first run keeps its own, "not completed".
  if (files.manifest().AnyMade() || state.runDecided || !files.earlierManifest.exists) {
    folder.DropAside();
  } else {
    if (files.manifestWritten)
      (void)folder.Replace(varnex::kManifestName, files.earlierManifest.text);
    folder.RestoreAside();
  }
  files.manifestWritten = false;
  folder.Release();
}

}  // namespace Modmain
