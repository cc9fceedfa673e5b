#include "core/output_files.h"

#include <algorithm>

#include "core/same_file.h"

namespace varnex {

std::size_t DateFiles::MostOpen() const {
  return most_ == 0 ? kMostOpen : std::min(most_, kMostOpen);
}

OpenDateFile* DateFiles::Room() {
  if (kept_.size() + 1 < MostOpen()) {
    kept_.reserve(kMostOpen - 1);
    return &kept_.emplace_back();
  }
  if (kept_.empty())
    return nullptr;
  return &*std::min_element(
      kept_.begin(), kept_.end(),
      [](const OpenDateFile& a, const OpenDateFile& b) { return a.lastUsed < b.lastUsed; });
}

void OutputFiles::StartRun() {
  linesWritten_ = 0;
  writtenFiles_.clear();
  filesToSync_.clear();
  furtherFailures_.clear();
}

Status OutputFiles::OpenSingle(const std::string& path, TextWriter::Mode mode) {
  if (Status closed = CloseCurrent(); !closed.ok())
    return closed;
  return current_.Open(path, mode, TextWriter::Lock::Exclusive);
}

Status OutputFiles::OpenStandardOutput(const std::string& input, const std::string& refused) {
  if (Status closed = CloseCurrent(); !closed.ok())
    return closed;
  return OpenStandardOutputApart(current_, input, refused);
}

bool OutputFiles::List(const std::string& name, const std::vector<std::string>& ahead) {
  if (!manifest_.Add(name))
    return false;
  for (const std::string& next : ahead)
    manifest_.Add(next);
  return true;
}

Status OutputFiles::OpenInFolder(const std::string& name, const std::string& path,
                                 TextWriter::Mode mode) {
  if (Status closed = CloseCurrent(); !closed.ok())
    return closed;
  if (Status opened = current_.OpenIn(folder_.file(), name, path, mode); !opened.ok())
    return opened;
  currentName_ = name;
  if (ManifestFile* listed = manifest_.Find(name))
    listed->made = true;
  return Status::Ok();
}

Status OutputFiles::KeepCurrentOpen(std::int32_t key) {
  if (!current_.is_open())
    return Status::Ok();
  OpenDateFile* room = dates_.Room();
  if (room == nullptr)
    return CloseCurrent();  // one date file open at a time: the one written now goes
  // The least recently used is closed to make room: its writer (with its buffer) is the free one.
  Status closed = CloseAccounted(room->writer, room->name);
  TradeWith(*room, key);
  currentName_.clear();
  return closed;
}

Status OutputFiles::CloseAccounted(TextWriter& out, const std::string& name) {
  if (!out.is_open())
    return Status::Ok();
  Status closed = out.Close();
  const std::int64_t lines = out.TakeNewLines();
  linesWritten_ += lines;
  writtenFiles_.insert(out.identity());
  if (!name.empty()) {
    if (ManifestFile* listed = manifest_.Find(name)) {
      listed->lines += lines;
      listed->bytes += out.bytes();
    }
    filesToSync_.insert(name);
  }
  return closed;
}

Status OutputFiles::CloseCurrent() {
  if (!current_.is_open())
    return Status::Ok();
  Status closed = CloseAccounted(current_, currentName_);
  currentName_.clear();
  return closed;
}

void OutputFiles::NoteClose(Status& first, const Status& closed) {
  if (closed.ok())
    return;
  if (first.ok())
    first = closed;
  else if (closed.path() != first.path())
    furtherFailures_.push_back(closed);
}

Status OutputFiles::CloseAll() {
  // The first failure fails the run; those of other files are named after it.
  Status first = Status::Ok();
  for (OpenDateFile& kept : dates_.kept())
    NoteClose(first, CloseAccounted(kept.writer, kept.name));
  dates_.Drop();
  NoteClose(first, CloseCurrent());
  return first;
}

Status OutputFiles::KeepSingleOpenForNext() {
  Status synced = current_.Sync();
  linesWritten_ += current_.TakeNewLines();
  writtenFiles_.insert(current_.identity());
  return synced;
}

Status OutputFiles::PutOnDisk() {
  const std::string current = currentName_;  // put on the disk by its handle below
  Status closed = current_.Sync();
  Status account = CloseAll();
  if (closed.ok())
    closed = account;
  else if (!account.ok())
    furtherFailures_.push_back(account);  // another file's, or the same one's again
  if (!closed.ok() || !folder_.is_open())
    return closed;
  filesToSync_.erase(current);
  if (Status synced = folder_.SyncFiles(filesToSync_); !synced.ok())
    return synced;
  filesToSync_.clear();
  return Status::Ok();
}

}  // namespace varnex
