#include "detail/output_policies.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/field_codecs.h"
#include "core/output_folder.h"
#include "core/paths.h"
#include "core/same_file.h"
#include "core/text_writer.h"
#include "detail/call_record.h"
#include "detail/folder_claim.h"
#include "detail/output_layout.h"
#include "detail/output_names.h"
#include "detail/walk_context.h"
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

// Opens `name` of the output folder in `mode` as the output file, listed in the manifest (with
// the names `ahead` of it) before it is made, with the head of the form.
Status OpenFolderFile(RunState& state, const std::string& name, TextWriter::Mode mode,
                      const std::vector<std::string>& ahead = {}) {
  varnex::OutputFiles& files = state.outputFiles;
  if (Status closed = files.CloseCurrent(); !closed.ok())
    return closed;
  state.outputPath = files.PathInFolder(name);
  if (IsInputFile(state, state.outputPath))
    return Status::Failure(Status::Kind::OutputIsInput, state.inputPath);
  if (files.List(name, ahead)) {
    if (Status kept = KeepManifest(state, false); !kept.ok())
      return kept;
  }
  if (Status opened = files.OpenInFolder(name, state.outputPath, mode); !opened.ok())
    return opened;
  return WriteHead(state, mode);
}

#ifdef _WIN32
// The drive the output folder's root is on: "C:" and the like at the start of the input box,
// also after the prefix of Windows' long paths ("\\?\C:\..."), as typed; empty for a path that
// names no drive (a relative or a network path).
std::string DriveOf(const std::string& path) {
  constexpr std::string_view kLongPathPrefix = "\\\\?\\";
  const std::string_view text = std::string_view(path).substr(
      path.rfind(kLongPathPrefix, 0) == 0 ? kLongPathPrefix.size() : 0);
  const char letter = text.empty() ? '\0' : text[0];
  const bool drive = text.size() >= 2 && text[1] == ':' &&
                     ((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z'));
  return drive ? std::string(text.substr(0, 2)) : std::string();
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
  // On Windows the folder is at the root of the input's drive. A path without a drive letter
  // (a relative or a network path) names no drive: there the folder is the input's folder.
  const std::string drive = DriveOf(state.window.txtIPF);
  if (state.outputParent.empty() && !drive.empty())
    return drive + varnex::port::kPathSeparator + name;
#endif
  const fs::path folder = state.outputParent.empty()
                              ? varnex::port::PathOf(state.window.txtIPF).parent_path()
                              : varnex::port::PathOf(state.outputParent);
  return varnex::NormalPath(varnex::port::TextOf(folder / name));
}

void BuildOutputDir(RunState& state) {
  state.outputDir = OutputDirectoryName(state);
}

OutputDirCreation CreateOutputDir(RunState& state) {
  OutputDirCreation creation;
  if (!state.window.rad[varnex::kRadMultiFile])
    return creation;
  int error = 0;
  if (!state.outputParent.empty())
    error = varnex::port::MakeFolders(state.outputParent);
  if (error == 0)
    error = varnex::port::MakeFolder(state.outputDir, creation.made);
  if (error != 0)
    creation.failure = varnex::Status::FromErrno(state.outputDir, error);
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
  varnex::OutputFiles& files = state.outputFiles;
  // A later input of a merge goes on writing the file the first one opened and locked.
  if (state.merge.continues && state.outputFileNo.is_open())
    return Status::Ok();
  // A later input of a merge adds its lines after those of the inputs before it.
  const TextWriter::Mode mode =
      state.merge.continues ? TextWriter::Mode::Append : TextWriter::Mode::Output;
  if (Status closed = files.CloseCurrent(); !closed.ok())
    return closed;
  if (state.toStandardOutput) {
    state.outputPath = varnex::kStandardOutputName;
    if (Status opened = files.OpenStandardOutput(state.inputPath, state.inputPath); !opened.ok())
      return opened;
    return WriteHead(state, mode);
  }
  state.outputPath = state.window.txtSingFile;
  if (IsInputFile(state, state.outputPath))
    return Status::Failure(Status::Kind::OutputIsInput, state.inputPath);
  if (Status opened = files.OpenSingle(state.outputPath, mode); !opened.ok())
    return opened;
  // Locked now: a folder run that claimed the file's folder since it was looked at keeps it.
  if (Status apart = varnex::CheckOutsideOutputFolders(state.outputPath); !apart.ok())
    return apart;
  return WriteHead(state, mode);
}

namespace {

// The record lines written before the next record, counted over every input of a merge, whose
// numbered files go on filling from one input to the next.
std::int64_t LinesSoFar(const RunState& state) {
  return state.merge.linesBefore + state.recordCount;
}

// Whether a check at a count of `first` lines, or at any count up to `last`, meets a further
// multiple of recordsPerFile: a count the last check met already opens no second file.
bool MeetsMultiple(const RunState& state, std::int64_t first, std::int64_t last) {
  const std::int64_t n = state.recordsPerFile;
  const std::int64_t low = first == state.lastSplitCount ? first + 1 : first;
  return n > 0 && last >= low && last / n * n >= low;
}

}  // namespace

bool SplitsWithin(const RunState& state, std::int64_t linesBefore) {
  const std::int64_t written = LinesSoFar(state);
  return MeetsMultiple(state, written, written + linesBefore) ||
         (!state.outputFileNo.is_open() && state.fileSequence > 0);
}

void PassSplitChecks(RunState& state, std::int64_t linesBefore) {
  state.lastSplitCount = LinesSoFar(state) + linesBefore;
}

Status CheckSplitByCount(RunState& state) {
  const std::int64_t written = LinesSoFar(state);
  if (MeetsMultiple(state, written, written)) {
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

void SwitchToDateOf(RunState& state, std::int32_t key) {
  state.curDateKey = key;
  varnex::DateFiles& dates = state.outputFiles.dates();
  varnex::DateFile* file = dates.OfKey(key);
  state.appendMode = file != nullptr;
  if (file == nullptr) {
    // Made once for each key: day bytes that are no date can make the name of another key's file.
    const std::string name = DateFileName(
        RecordDate(static_cast<std::uint16_t>(key), state.takenYear, state.takenDayOfYear),
        state.toolForm);
    state.appendMode = dates.Named(name) != nullptr || dates.OpenedBefore(name);
    file = &dates.Add(key, name);
  }
  dates.SetCurrent(*file);
}

namespace {

// The names of the date files met that the manifest does not list yet, marked listed: they are
// listed with the first of them that is made, the manifest written again only then.
std::vector<std::string> Unlisted(varnex::DateFiles& dates) {
  std::vector<std::string> names;
  for (varnex::DateFile& file : dates.files()) {
    if (!file.listed)
      names.push_back(file.name);
    file.listed = true;
  }
  return names;
}

// Opens the date file `file` to write it: made, with the head of the form, the first time (and
// listed in the manifest before, with every date met that is not listed yet), appended to after
// (and when an earlier input of a merge made it). With as many date files open as the output may
// keep, the one written longest ago is closed first.
Status OpenDateFile(RunState& state, varnex::DateFile& file) {
  varnex::OutputFiles& files = state.outputFiles;
  varnex::DateFiles& dates = files.dates();
  const bool append = file.made || dates.OpenedBefore(file.name);
  const std::string path = files.PathInFolder(file.name);
  if (!append) {
    if (IsInputFile(state, path))
      return Status::Failure(Status::Kind::OutputIsInput, state.inputPath);
    if (files.List(file.name, file.listed ? std::vector<std::string>{} : Unlisted(dates))) {
      if (Status kept = KeepManifest(state, false); !kept.ok())
        return kept;
    }
  }
  if (varnex::DateFile* oldest = dates.Opened(file)) {
    dates.Closed();
    if (Status closed = files.CloseDate(oldest->writer, oldest->name); !closed.ok()) {
      dates.Closed();  // `file` is not opened after all
      return closed;
    }
  }
  state.outputPath = path;
  const TextWriter::Mode mode = append ? TextWriter::Mode::Append : TextWriter::Mode::Output;
  if (Status opened = files.OpenDateIn(file.writer, file.name, path, mode); !opened.ok()) {
    dates.Closed();
    return opened;
  }
  file.made = true;
  dates.NoteOpened(file.name);
  if (append)
    return Status::Ok();
  // The head goes through the writer the output layout writes to.
  state.outputFileNo.Swap(file.writer);
  Status head = WriteHead(state, mode);
  state.outputFileNo.Swap(file.writer);
  return head;
}

// The lines in the buffer of `file` into the file, opened for that when it is not open.
Status WriteDateFile(RunState& state, varnex::DateFile& file) {
  if (!file.writer.is_open()) {
    if (Status opened = OpenDateFile(state, file); !opened.ok())
      return opened;
  } else {
    state.outputFiles.dates().Touch(file);
  }
  file.writer.WriteWholeLines(file.buffer.get(), file.used, file.lines);
  varnex::DateFiles::Emptied(file);
  return file.writer.error();
}

}  // namespace

Status MakeRoomFor(RunState& state, std::size_t size, varnex::DateFile& file,
                   varnex::DateFile* victim, char*& at) {
  varnex::DateFiles& dates = state.outputFiles.dates();
  while (at == nullptr) {
    if (Status written = WriteDateFile(state, victim != nullptr ? *victim : file); !written.ok())
      return written;
    if (victim != nullptr)
      dates.Release(*victim);
    at = dates.RoomFor(file, size, victim);
  }
  return Status::Ok();
}

Status PutDateLines(RunState& state, const char* text, std::size_t size, std::int64_t lines) {
  varnex::DateFiles& dates = state.outputFiles.dates();
  varnex::DateFile& file = *dates.current();
  varnex::DateFile* victim;
  char* at = dates.RoomFor(file, size, victim);
  if (at == nullptr) {
    if (Status made = MakeRoomFor(state, size, file, victim, at); !made.ok())
      return made;
  }
  std::memcpy(at, text, size);
  file.used += size;
  file.lines += lines;
  return Status::Ok();
}

Status FlushDateFiles(RunState& state) {
  varnex::DateFiles& dates = state.outputFiles.dates();
  Status first = Status::Ok();
  for (varnex::DateFile& file : dates.files()) {
    // A date met only by calls the filters leave out has its file too, with its head alone.
    if (file.used > 0 || (!file.made && !dates.OpenedBefore(file.name))) {
      state.outputFiles.NoteFailure(first, WriteDateFile(state, file));
      dates.Release(file);
    }
  }
  return first;
}

}  // namespace Modmain
