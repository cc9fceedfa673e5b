// OutputFiles: the files one output is written into, and their account. The output file written
// now is the run state's outputFileNo, which OutputFiles opens and closes (the output policies
// keep outputPath, the path of that file); beside it the date files and their buffers (DateFiles),
// and in a multi-file run the output folder with its manifest. Every file it closes is accounted:
// the record lines that reached it and its identity, and for a file of the folder its lines and
// bytes in the manifest and its name among those still to put on the disk. Which file a record
// goes to, what the files are named and what a new file starts with are the output policies'
// (detail/output_policies.h); how the folder is claimed is detail/folder_claim.h's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/output_folder.h"
#include "core/run_manifest.h"
#include "core/status.h"
#include "core/text_writer.h"
#include "port/file.h"

namespace varnex {

// No date key: no record has met a date in this run yet.
inline constexpr std::int32_t kNoDateKey = -1;

// A date file of a Datewise output: its name in the output folder and the record lines written
// for it that have not reached it yet. The lines wait in its buffer, which goes to the file (made
// with its head the first time, appended to after) when it is full, when the buffers of the date
// files hold all the memory they may take, and when the run ends, however it ends. The file stays
// open after a write while DateFiles::MostOpen() allow; beyond them the one written longest ago is
// closed. So the files are opened as often as their bytes fill buffers, never as often as the
// date changes, and a run holds no more descriptors than it was given.
struct DateFile {
  std::string name;
  bool made = false;    // made by this input of the output (the head written)
  bool listed = false;  // in the manifest
  struct Free {
    void operator()(char* bytes) const { std::free(bytes); }
  };
  std::unique_ptr<char[], Free> buffer;  // grown in place where it can be (realloc)
  std::size_t used = 0;
  std::size_t capacity = 0;
  std::int64_t lines = 0;        // the record lines in the buffer
  TextWriter writer;             // the file, while it is open; its own buffer holds the head alone
  std::int64_t lastWritten = 0;  // by DateFiles' count of writes
};

// DateFiles: the date files of a Datewise output, by date key and by name (day bytes that are no
// date can make the name of another key's date), the one written now, and the memory of their
// buffers. A merge keeps the names of the files made from one input to the next.
class DateFiles {
 public:
  // The most bytes the buffers of an output's date files take at once, and the most one takes.
  static constexpr std::size_t kMemory = std::size_t{4} << 20;
  static constexpr std::size_t kMostPerFile = std::size_t{256} << 10;
  // What a buffer starts with, while the memory holds that much for every date met.
  static constexpr std::size_t kFirstBuffer = std::size_t{16} << 10;
  // The most date files an output keeps open at once, and the buffer of each one's writer.
  static constexpr std::size_t kMostOpen = 512;
  static constexpr std::size_t kWriterBuffer = std::size_t{4} << 10;

  // Fewer open at once, where several runs share the files the process may open (1 to kMostOpen;
  // 0: kMostOpen).
  void SetMostOpen(std::size_t most) { most_ = most; }
  std::size_t MostOpen() const;
  // `file`, written now, is open: the open file written longest ago when MostOpen() are open
  // with it, which is to be closed; nullptr when there is room.
  DateFile* Opened(DateFile& file);
  // `file` was closed.
  void Closed() { --open_; }
  // `file`, open, is written now: the last of the open ones to be closed.
  void Touch(DateFile& file) { file.lastWritten = ++writes_; }

  DateFiles();
  DateFiles(const DateFiles&) = delete;
  DateFiles& operator=(const DateFiles&) = delete;

  // The date file of `key`; nullptr when the output has none yet. (Looked for at every change of
  // date: inline, as the walk's own loop.)
  DateFile* OfKey(std::int32_t key) {
    const std::uint32_t place = places_[static_cast<std::uint16_t>(key)];
    return place == 0 ? nullptr : &files_[place - 1];
  }
  // The date file named `name`, or nullptr.
  DateFile* Named(const std::string& name);
  // The date file `name` for `key`: the one of that name (day bytes that are no date can name
  // another key's file), or a new one.
  DateFile& Add(std::int32_t key, const std::string& name);

  // The date file the record written now goes to; nullptr before the first.
  DateFile* current() const { return current_; }
  void SetCurrent(DateFile& file) { current_ = &file; }

  // Room for `size` bytes at the end of the buffer of `file`, its buffer grown within the memory
  // of the buffers (up to kMostPerFile, or `size` when that is more). nullptr when there is none
  // until the lines of `file` go to it; or, when `victim` is set, until the lines of that other
  // date file go to it and its buffer is let go (Release).
  char* RoomFor(DateFile& file, std::size_t size, DateFile*& victim) {
    if (size <= file.capacity - file.used) {
      victim = nullptr;
      return file.buffer.get() + file.used;
    }
    return RoomForSlow(file, size, victim);
  }
  // The line composed in the room ends at `end`.
  void Take(DateFile& file, const char* end) {
    file.used = static_cast<std::size_t>(end - file.buffer.get());
    ++file.lines;
  }
  // The lines of `file` went to it: its buffer is empty.
  static void Emptied(DateFile& file) {
    file.used = 0;
    file.lines = 0;
  }
  // Lets the buffer of `file`, emptied, go.
  void Release(DateFile& file);

  // Every date file of the output, in the order their dates were met.
  std::deque<DateFile>& files() { return files_; }
  // The bytes the buffers take now.
  std::size_t memory() const { return memory_; }
  // Forgets the date files, whose lines have gone to them or are lost with a failed run: the
  // next input starts anew, the names made before kept.
  void Drop();

  // Whether the output has made the date file `name` before; notes that it has.
  bool OpenedBefore(const std::string& name) const { return opened_.count(name) != 0; }
  void NoteOpened(const std::string& name) { opened_.insert(name); }
  // A new output: no name made yet.
  void ForgetOpened() { opened_.clear(); }

 private:
  char* RoomForSlow(DateFile& file, std::size_t size, DateFile*& victim);
  // Another date file whose buffer goes to make room, the next after the last one that went.
  DateFile* NextVictim(const DateFile& file);

  std::deque<DateFile> files_;         // stay where they are as more come
  std::vector<std::uint32_t> places_;  // by date key: 1 + the place of its file, 0 none
  std::unordered_map<std::string, std::size_t> byName_;
  DateFile* current_ = nullptr;
  std::size_t memory_ = 0;    // the capacity of every buffer
  std::size_t buffered_ = 0;  // the files that have a buffer
  std::size_t hand_ = 0;      // where the next victim is looked for
  std::size_t most_ = 0;
  std::size_t open_ = 0;     // the files whose writers are open
  std::int64_t writes_ = 0;  // tells the one written longest ago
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
  // The path the file `name` of the folder has, for the messages.
  std::string PathInFolder(const std::string& name) const { return folder_.PathOf(name); }

  // Closes the file written now and keeps its account.
  Status CloseCurrent();
  // Opens `name` of the output folder in `mode` into `writer`, a date file's own (listed in the
  // manifest before); and closes it, accounted.
  Status OpenDateIn(TextWriter& writer, const std::string& name, const std::string& path,
                    TextWriter::Mode mode);
  Status CloseDate(TextWriter& writer, const std::string& name) {
    return CloseAccounted(writer, name);
  }
  // Closes every file: the date files open, then the file written now, each accounted, and
  // forgets the date files (DateFiles::Drop): the lines still in their buffers are those that
  // could not be written. All are closed whatever fails; the first failure comes back, those of
  // other files are kept as further failures.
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
  // Keeps `failure` (when it is one) as the first failure of several writes in `first`, or
  // among the further failures when it names another file; or among them at once.
  void NoteFailure(Status& first, const Status& failure);
  void NoteFurtherFailure(const Status& failure) {
    if (!failure.ok())
      furtherFailures_.push_back(failure);
  }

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
