// OutputFiles: the files one output is written into, and their account. The output file written
// now is the run state's outputFileNo, which OutputFiles opens, trades and closes (the output
// policies keep outputPath, the path of that file); beside it the date files kept open (DateFiles),
// and in a multi-file run the output folder with its manifest. Every file it closes is accounted:
// the record lines that reached it and its identity, and for a file of the folder its lines and
// bytes in the manifest and its name among those still to put on the disk. Which file a record
// goes to, what the files are named and what a new file starts with are the output policies'
// (detail/output_policies.h); how the folder is claimed is detail/folder_claim.h's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/output_folder.h"
#include "core/run_manifest.h"
#include "core/status.h"
#include "core/text_writer.h"
#include "port/file.h"

namespace varnex {

// No date key: no record has opened a date file in this run yet.
inline constexpr std::int32_t kNoDateKey = -1;

// A date file kept open while the file of another date is written: the date key and the name
// in the output folder it was opened for, and when it was last the output file.
struct OpenDateFile {
  std::int32_t dateKey = kNoDateKey;
  std::string name;
  TextWriter writer;
  std::int64_t lastUsed = 0;  // by DateFiles' count of changes
};

// DateFiles: the date files of a Datewise output beside the one written now: those kept open, by
// date key and name, and the names the output has opened, which are appended to when their date
// comes back. A merge keeps the names from one input to the next.
class DateFiles {
 public:
  // The most date files an output keeps open at once, the one written now among them.
  static constexpr std::size_t kMostOpen = 16;

  // Fewer open at once, where several runs share the files the process may open (1 to kMostOpen;
  // 0: kMostOpen).
  void SetMostOpen(std::size_t most) { most_ = most; }
  std::size_t MostOpen() const;

  // The date file kept open for `key`, or for `name`; nullptr when none is. (Looked for at
  // every change of date: inline, as the walk's own loop.)
  OpenDateFile* OfKey(std::int32_t key) {
    for (OpenDateFile& file : kept_) {
      if (file.dateKey == key)
        return &file;
    }
    return nullptr;
  }
  OpenDateFile* Named(const std::string& name) {
    for (OpenDateFile& file : kept_) {
      if (file.name == name)
        return &file;
    }
    return nullptr;
  }
  // The kept files, and a place for one more (a file of its own when fewer than MostOpen() - 1
  // are kept, else the least recently used, still open); nullptr when only the one written now
  // may be open.
  std::vector<OpenDateFile>& kept() { return kept_; }
  OpenDateFile* Room();
  // Marks `file` as used now.
  void Touch(OpenDateFile& file) { file.lastUsed = ++changes_; }
  // Forgets the kept files; each writer closes its file, unaccounted.
  void Drop() { kept_.clear(); }

  // Whether the output has opened the date file `name` before; notes that it has.
  bool OpenedBefore(const std::string& name) const { return opened_.count(name) != 0; }
  void NoteOpened(const std::string& name) { opened_.insert(name); }
  // A new output: no name opened yet.
  void ForgetOpened() { opened_.clear(); }

 private:
  std::vector<OpenDateFile> kept_;
  std::int64_t changes_ = 0;  // tells the least recently used
  std::size_t most_ = 0;
  std::set<std::string> opened_;
};

class OutputFiles {
 public:
  explicit OutputFiles(TextWriter& current) : current_(current) {}
  OutputFiles(const OutputFiles&) = delete;
  OutputFiles& operator=(const OutputFiles&) = delete;

  // A run starts: nothing written by it, nothing to put on the disk, no failure yet.
  void StartRun();

  // Opens `path` (locked against another conversion, as TextWriter::Lock::Exclusive) as the file
  // written now, the one open before closed and accounted first.
  Status OpenSingle(const std::string& path, TextWriter::Mode mode);
  // Takes the process's standard output as the file written now, the one open before closed
  // and accounted first; refused naming `refused` when it is the file `input`
  // (OpenStandardOutputApart).
  Status OpenStandardOutput(const std::string& input, const std::string& refused);
  // Opens `name` of the output folder in `mode` as the file written now, the one open before
  // closed and accounted first; `path` is its PathInFolder, which the messages name. `name` must
  // be listed in the manifest (List) before.
  Status OpenInFolder(const std::string& name, const std::string& path, TextWriter::Mode mode);
  // Lists `name`, and the names the output makes next (`ahead`), in the manifest before the
  // file is made: whether the manifest gained a name and is to be written again.
  bool List(const std::string& name, const std::vector<std::string>& ahead = {});
  // Whether the file written now is the date file `name` of the folder.
  bool IsCurrent(const std::string& name) const {
    return current_.is_open() && !name.empty() && name == currentName_;
  }
  // The path the file `name` of the folder has, for the messages.
  std::string PathInFolder(const std::string& name) const { return folder_.PathOf(name); }

  // The date file `kept` becomes the file written now, and the one written now (the date file
  // of `key`) is kept open in its place.
  void TradeWith(OpenDateFile& kept, std::int32_t key) {
    current_.Swap(kept.writer);
    currentName_.swap(kept.name);
    kept.dateKey = key;
    dates_.Touch(kept);
  }
  // Keeps the file written now, the date file of `key`, open among the date files, so that
  // another can be opened: with as many open as the output keeps, the least recently used is
  // closed and accounted to make room (its failure comes back), and with one at a time the
  // file written now itself.
  Status KeepCurrentOpen(std::int32_t key);

  // Closes the file written now and keeps its account.
  Status CloseCurrent();
  // Closes every file: the date files kept open, then the file written now, each accounted.
  // All are closed whatever fails; the first failure comes back, those of other files are kept
  // as further failures.
  Status CloseAll();
  // At the end of an input of a merge before its last: the file written now stays open and
  // locked for the next input, its lines so far put on the disk and accounted to this input.
  Status KeepSingleOpenForNext();
  // The last flush of a run: the file written now on the disk, every file closed and accounted,
  // and in a folder run the files closed before it and the folder's entries on the disk.
  Status PutOnDisk();

  // The record lines of the run that reached its files, and the files it wrote.
  std::int64_t linesWritten() const { return linesWritten_; }
  const std::set<port::FileIdentity>& writtenFiles() const { return writtenFiles_; }
  // Failures of further files besides the first, at the last flush (each of several date files
  // that a full disk stops).
  const std::vector<Status>& furtherFailures() const { return furtherFailures_; }

  DateFiles& dates() { return dates_; }

  // The output folder of a multi-file run, open and locked while the run writes there, and its
  // manifest as the run keeps it.
  OutputFolder& folder() { return folder_; }
  const OutputFolder& folder() const { return folder_; }
  RunManifest& manifest() { return manifest_; }
  // Whether the run's manifest has replaced the folder's earlier one, and that earlier one as the
  // claim found it, put back when the run makes no file.
  bool manifestWritten = false;
  struct EarlierManifestText {
    bool exists = false;
    std::string text;
  } earlierManifest;

 private:
  // Closes `out`, the file `name` of the folder (empty for a file of no folder), accounted.
  Status CloseAccounted(TextWriter& out, const std::string& name);
  // The first failure of several closes, and the failures of other files after it.
  void NoteClose(Status& first, const Status& closed);

  TextWriter& current_;
  std::string currentName_;  // the name in the folder of the file written now; empty for others
  DateFiles dates_;
  OutputFolder folder_;
  RunManifest manifest_;
  // Files of the folder closed but not yet on the disk, each once however often it was closed.
  std::set<std::string> filesToSync_;
  std::int64_t linesWritten_ = 0;
  std::set<port::FileIdentity> writtenFiles_;
  std::vector<Status> furtherFailures_;
};

}  // namespace varnex
