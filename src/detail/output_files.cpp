#include "detail/output_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "core/field_codecs.h"
#include "core/output_folder.h"
#include "core/paths.h"
#include "core/same_file.h"
#include "core/text_writer.h"
#include "detail/folder_claim.h"
#include "detail/output_layout.h"
#include "detail/record_fields.h"
#include "port/file.h"

namespace Modmain {
namespace {

using varnex::RunState;
using varnex::Status;
using varnex::TextWriter;

// The head of a file opened for output, by the run's form (WriteFileHead).
Status WriteHead(RunState& state, TextWriter::Mode mode) {
  if (mode == TextWriter::Mode::Output)
    WriteFileHead(state);
  return state.outputFileNo.error();
}

// Closes the open output file and opens `name` of the output folder in `mode`, listed in the
// manifest (with the names `ahead` of it) before it is made.
Status OpenFolderFile(RunState& state, const std::string& name, TextWriter::Mode mode,
                      const std::vector<std::string>& ahead = {}) {
  Status closed = CloseOutputFile(state);
  if (!closed.ok())
    return closed;
  state.outputPath = state.outputFolder.PathOf(name);
  if (IsInputFile(state, state.outputPath)) {
    return Status::Failure(Status::Kind::OutputIsInput, state.inputPath);
  }
  if (Status listed = ListBeforeMaking(state, name, ahead); !listed.ok())
    return listed;
  Status opened =
      state.outputFileNo.OpenIn(state.outputFolder.file(), name, state.outputPath, mode);
  if (!opened.ok())
    return opened;
  state.outputName = name;
  if (varnex::ManifestFile* listed = state.manifest.Find(name))
    listed->made = true;
  return WriteHead(state, mode);
}

// Closes `out`, whose name in the output folder is `name` (empty for the single file), and
// keeps its account, as CloseOutputFile says.
Status CloseAccounted(RunState& state, TextWriter& out, const std::string& name) {
  if (!out.is_open())
    return Status::Ok();
  Status closed = out.Close();
  const std::int64_t lines = out.TakeNewLines();
  state.linesWritten += lines;
  state.writtenFiles.insert(out.identity());
  if (!name.empty()) {
    if (varnex::ManifestFile* listed = state.manifest.Find(name)) {
      listed->lines += lines;
      listed->bytes += out.bytes();
    }
    state.filesToSync.insert(name);
  }
  return closed;
}

// The date file kept open that `match` finds, or nullptr.
template <class Match>
varnex::OpenDateFile* FindOpenDateFile(RunState& state, Match match) {
  std::vector<varnex::OpenDateFile>& open = state.openDateFiles;
  const auto found = std::find_if(open.begin(), open.end(), match);
  return found == open.end() ? nullptr : &*found;
}

// The output file, the date file of `key`, trades places with `kept`: each is then the other.
void TradeDateFiles(RunState& state, varnex::OpenDateFile& kept, std::int32_t key) {
  state.outputFileNo.Swap(kept.writer);
  state.outputName.swap(kept.name);
  kept.dateKey = key;
  kept.lastUsed = ++state.dateFileChanges;
  state.outputPath = state.outputFileNo.path();
}

// Keeps the open output file, the date file of `key`, open among the date files kept open,
// so that outputFileNo is free for another. With as many open as a run keeps, the least
// recently used is closed to make room, and its writer (with its buffer) is the free one.
Status KeepDateFileOpen(RunState& state, std::int32_t key) {
  if (!state.outputFileNo.is_open())
    return Status::Ok();
  std::vector<varnex::OpenDateFile>& open = state.openDateFiles;
  const std::size_t most = state.openDateFilesMost == 0
                               ? kOpenDateFilesMost
                               : std::min(state.openDateFilesMost, kOpenDateFilesMost);
  Status closed = Status::Ok();
  varnex::OpenDateFile* room = nullptr;
  if (open.size() + 1 < most) {
    open.reserve(kOpenDateFilesMost - 1);
    room = &open.emplace_back();
  } else if (open.empty()) {
    // One date file open at a time: the output file itself goes.
    return CloseOutputFile(state);
  } else {
    room = &*std::min_element(open.begin(), open.end(),
                              [](const varnex::OpenDateFile& a, const varnex::OpenDateFile& b) {
                                return a.lastUsed < b.lastUsed;
                              });
    closed = CloseAccounted(state, room->writer, room->name);
  }
  TradeDateFiles(state, *room, key);
  state.outputName.clear();
  return closed;
}

#ifdef _WIN32
// "C:" and the like at the start of the input box: the drive the output folder's root is on.
bool StartsWithDriveLetter(const std::string& path) {
  const char letter = path.empty() ? '\0' : path[0];
  return path.size() >= 2 && path[1] == ':' &&
         ((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z'));
}

// "\\server\share\...": a network path, which the standard library of this compiler takes for a
// path of the current drive.
bool IsNetworkPath(const std::string& path) {
  return path.size() > 2 && (path[0] == '\\' || path[0] == '/') &&
         (path[1] == '\\' || path[1] == '/');
}
#endif

}  // namespace

std::string OutputDirectoryName(const RunState& state) {
  namespace fs = std::filesystem;
  const std::string year = varnex::DecimalText(state.takenYear);
  const std::string name = varnex::DecimalText(state.takenDay) + "-" +
                           varnex::DecimalText(state.takenMonth) + "-" +
                           year.substr(year.size() < 2 ? 0 : year.size() - 2) + "_FDTIL";
#ifdef _WIN32
  constexpr const char* kSeparator = varnex::port::kPathSeparator;
  // On Windows the folder is at the root of the input's drive. A path without a drive letter
  // (a relative or a network path) names no drive: there the folder is the input's folder.
  const std::string& input = state.window.txtIPF;
  if (state.outputParent.empty() && StartsWithDriveLetter(input))
    return input.substr(0, 1) + ":" + kSeparator + name;
  if (state.outputParent.empty() && IsNetworkPath(input))
    return input.substr(0, input.find_last_of("\\/")) + kSeparator + name;
#endif
  const fs::path folder = state.outputParent.empty()
                              ? varnex::port::PathOf(state.window.txtIPF).parent_path()
                              : varnex::port::PathOf(state.outputParent);
  return varnex::NormalPath(varnex::port::TextOf(folder / name));
}

void BuildOutputDir(RunState& state) {
  state.outputDir = OutputDirectoryName(state);
}

std::string SplitFileName(std::int64_t sequence, varnex::ToolForm form) {
  return "file" + varnex::DecimalText(sequence) + varnex::OutputFileEnding(form);
}

OutputDirCreation CreateOutputDir(RunState& state) {
  OutputDirCreation creation;
  if (!state.window.rad[varnex::kRadMultiFile])
    return creation;
  if (!state.outputParent.empty())
    std::filesystem::create_directories(varnex::port::PathOf(state.outputParent), creation.error);
  if (!creation.error) {
    creation.made =
        std::filesystem::create_directory(varnex::port::PathOf(state.outputDir), creation.error);
  }
  return creation;
}

void SetOutputLocationLine(RunState& state) {
  varnex::WindowValues& window = state.window;
  window.lbldir = "Report Files Available in  " + state.outputDir + "  Directory";
  if (window.rad[varnex::kRadSingleFile]) {
    window.lbldir = "Report Available in  " + window.txtSingFile;
  }
}

bool IsInputFile(const RunState& state, const std::string& path) {
  return varnex::IsSameFile(state.inputPath, path);
}

Status OpenSingleFile(RunState& state) {
  // A later input of a merge goes on writing the file the first one opened and locked.
  if (state.merge.continues && state.outputFileNo.is_open())
    return Status::Ok();
  Status closed = CloseOutputFile(state);
  if (!closed.ok())
    return closed;
  // A later input of a merge adds its lines after those of the inputs before it.
  const TextWriter::Mode mode =
      state.merge.continues ? TextWriter::Mode::Append : TextWriter::Mode::Output;
  state.outputName.clear();
  if (state.toStandardOutput) {
    state.outputPath = varnex::kStandardOutputName;
    Status opened =
        varnex::OpenStandardOutputApart(state.outputFileNo, state.inputPath, state.inputPath);
    if (!opened.ok())
      return opened;
    return WriteHead(state, mode);
  }
  state.outputPath = state.window.txtSingFile;
  if (IsInputFile(state, state.outputPath))
    return Status::Failure(Status::Kind::OutputIsInput, state.inputPath);
  Status opened = state.outputFileNo.Open(state.outputPath, mode, TextWriter::Lock::Exclusive);
  if (!opened.ok())
    return opened;
  // Locked now: a folder run that claimed the file's folder since it was looked at keeps it.
  if (Status apart = varnex::CheckOutsideOutputFolders(state.outputPath); !apart.ok())
    return apart;
  return WriteHead(state, mode);
}

Status KeepSingleFileOpen(RunState& state) {
  Status synced = state.outputFileNo.Sync();
  state.linesWritten += state.outputFileNo.TakeNewLines();
  state.writtenFiles.insert(state.outputFileNo.identity());
  return synced;
}

Status CloseOutputFile(RunState& state) {
  if (!state.outputFileNo.is_open())
    return Status::Ok();
  Status closed = CloseAccounted(state, state.outputFileNo, state.outputName);
  state.outputName.clear();
  return closed;
}

Status CloseOutputFiles(RunState& state) {
  Status first = Status::Ok();
  // The first failure fails the run; those of other files are named after it.
  const auto note = [&](const Status& closed) {
    if (closed.ok())
      return;
    if (first.ok())
      first = closed;
    else if (closed.path() != first.path())
      state.furtherFailures.push_back(closed);
  };
  for (varnex::OpenDateFile& kept : state.openDateFiles)
    note(CloseAccounted(state, kept.writer, kept.name));
  state.openDateFiles.clear();
  note(CloseOutputFile(state));
  return first;
}

Status CheckSplitByCount(RunState& state) {
  // Counted over every input of a merge, whose numbered files go on filling from one input to
  // the next.
  const std::int64_t written = state.merge.linesBefore + state.recordCount;
  if (written != state.lastSplitCount && state.recordsPerFile > 0 &&
      written % state.recordsPerFile == 0) {
    ++state.fileSequence;
    // The names of the files up to twice as many are listed with it, so the manifest is
    // written again only each time the count of files doubles.
    std::vector<std::string> ahead;
    if ((state.fileSequence & (state.fileSequence - 1)) == 0) {
      for (std::int64_t next = state.fileSequence + 1; next < 2 * state.fileSequence; ++next)
        ahead.push_back(SplitFileName(next, state.toolForm));
    }
    Status opened = OpenFolderFile(state, SplitFileName(state.fileSequence, state.toolForm),
                                   TextWriter::Mode::Output, ahead);
    if (!opened.ok())
      return opened;
  } else if (!state.outputFileNo.is_open() && state.fileSequence > 0) {
    // A later input of a merge: the numbered file the input before it left takes more lines.
    Status opened = OpenFolderFile(state, SplitFileName(state.fileSequence, state.toolForm),
                                   TextWriter::Mode::Append);
    if (!opened.ok())
      return opened;
  }
  state.lastSplitCount = written;
  return Status::Ok();
}

Status SwitchDateFile(RunState& state, const std::uint8_t* record, CallDates& dates) {
  state.appendMode = false;
  // The key is the record's two day bytes, as the file names are made from them.
  const std::uint8_t* const day = record + varnex::CallFieldRule(varnex::kDateField).offset;
  const std::int32_t key = day[0] << 8 | day[1];
  if (key == state.curDateKey)
    return Status::Ok();  // the date of the record before: its file stays open
  const std::int32_t before = state.curDateKey;
  state.curDateKey = key;
  state.appendMode = true;
  const auto ofKey = [key](const varnex::OpenDateFile& f) { return f.dateKey == key; };
  if (varnex::OpenDateFile* kept = FindOpenDateFile(state, ofKey)) {
    TradeDateFiles(state, *kept, before);
    return Status::Ok();
  }

  // The record date of the call without the first two digits of its year.
  const std::string_view date = dates.Of(day);
  std::string name = "Det_";
  name += date.substr(date.size() < 2 ? date.size() : 2);
  name += varnex::OutputFileEnding(state.toolForm);
  // Day bytes that are no date can make the name of another key's file: that file goes on.
  if (name == state.outputName && state.outputFileNo.is_open())
    return Status::Ok();
  const auto named = [&name](const varnex::OpenDateFile& f) { return f.name == name; };
  if (varnex::OpenDateFile* kept = FindOpenDateFile(state, named)) {
    TradeDateFiles(state, *kept, before);
    return Status::Ok();
  }
  if (Status kept = KeepDateFileOpen(state, before); !kept.ok())
    return kept;
  state.appendMode = state.dateFilesOpened.count(name) != 0;
  Status opened = OpenFolderFile(
      state, name, state.appendMode ? TextWriter::Mode::Append : TextWriter::Mode::Output);
  if (!opened.ok())
    return opened;
  state.dateFilesOpened.insert(name);
  return Status::Ok();
}

}  // namespace Modmain
