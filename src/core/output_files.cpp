/*
 * Keeps the lines of many date files in buffers under one memory budget, and accounts output files
 * as they close. RoomForSlow writes nothing itself: nullptr tells the caller whose lines to write
 * out, the file's own or those of victim, before it asks again. Closing goes through
 * CloseAccounted, which books the lines and, for a named file, the name still to sync. PutOnDisk
 * ends a run: it syncs the current file, closes everything, then syncs the folder's files by name.
 */
#include "core/output_files.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/same_file.h"

namespace varnex {

DateFiles::DateFiles() : places_(std::size_t{1} << 16) {}

std::size_t DateFiles::MostOpen() const {
  return most_ == 0 ? kMostOpen : std::min(most_, kMostOpen);
}

// open_ counts file itself before the comparison. With MostOpen() at 2, a third opening makes
// open_ 3 and returns the other open file with the smallest lastWritten; the caller closes it and
// reports that with Closed.
DateFile* DateFiles::Opened(DateFile& file) {
  file.lastWritten = ++writes_;
  if (++open_ <= MostOpen())
    return nullptr;
  DateFile* oldest = nullptr;
  for (DateFile& other : files_) {
    if (&other != &file && other.writer.is_open() &&
        (oldest == nullptr || other.lastWritten < oldest->lastWritten))
      oldest = &other;
  }
  return oldest;
}

DateFile* DateFiles::Named(const std::string& name) {
  const auto found = byName_.find(name);
  return found == byName_.end() ? nullptr : &files_[found->second];
}

// Several keys may share one name and so one file. The place is stored plus 1 because 0 means no
// file: the first file, at place 0, is stored as 1.
DateFile& DateFiles::Add(std::int32_t key, const std::string& name) {
  std::size_t place;
  if (const auto found = byName_.find(name); found != byName_.end()) {
    place = found->second;
  } else {
    place = files_.size();
    files_.emplace_back().name = name;
    byName_.emplace(name, place);
  }
  places_[static_cast<std::uint16_t>(key)] = static_cast<std::uint32_t>(place + 1);
  return files_[place];
}

char* DateFiles::RoomForSlow(DateFile& file, std::size_t size, DateFile*& victim) {
  victim = nullptr;
  // A buffer holding lines grows while it may; when it may not, its lines go to the file first.
  std::size_t wanted = file.capacity == 0 ? kFirstBuffer : 2 * file.capacity;
  // With many dates each first buffer is smaller, so that the memory holds one for each (of a
  // few lines at least).
  if (file.capacity == 0)
    wanted = std::min(wanted, kMemory / (2 * (buffered_ + 1)));
  // The first 128 buffers can start at 16384 bytes; for the 256th, 4194304 / (2 * 256) gives 8192.
  // The used bytes plus four times size are the least, so a long line leaves room for more.
  wanted = std::max(wanted, file.used + 4 * size);
  const bool tooLarge = file.capacity >= kMostPerFile && file.used + size > file.capacity;
  // memory_ already contains the old capacity, so that is taken out before wanted is added. An
  // empty file goes on whatever the memory, as writing it out would free nothing.
  if (file.used > 0 && (tooLarge || memory_ - file.capacity + wanted > kMemory))
    return nullptr;
  if (file.used == 0 && file.capacity >= size)
    return file.buffer.get();
  if (memory_ - file.capacity + wanted > kMemory) {
    // The others take the memory: the buffer of one of them goes.
    victim = NextVictim(file);
    // With no other buffer to let go, this one grows past kMemory rather than refuse the line.
    if (victim != nullptr)
      return nullptr;
  }
  // Grown where it lies, or moved by the allocator: a large one by remapping its pages.
  char* const grown = static_cast<char*>(std::realloc(file.buffer.get(), wanted));
  if (grown == nullptr)
    throw std::bad_alloc();
  // realloc has already taken over the old block, so the pointer is given up without freeing;
  // reset alone would free that block a second time.
  static_cast<void>(file.buffer.release());
  file.buffer.reset(grown);
  if (file.capacity == 0)
    ++buffered_;
  memory_ += wanted - file.capacity;
  file.capacity = wanted;
  return file.buffer.get() + file.used;
}

DateFile* DateFiles::NextVictim(const DateFile& file) {
  // Of the next few with a buffer, the one that holds the most: its write takes the most lines.
  constexpr int kLookedAt = 8;
  DateFile* victim = nullptr;
  int seen = 0;
  for (std::size_t n = 0; n < files_.size() && seen < kLookedAt; ++n) {
    DateFile& other = files_[(hand_ + n) % files_.size()];
    if (&other == &file || other.capacity == 0)
      continue;
    ++seen;
    if (victim == nullptr || other.used > victim->used) {
      victim = &other;
      hand_ = (hand_ + n + 1) % files_.size();
    }
  }
  return victim;
}

void DateFiles::Release(DateFile& file) {
  if (file.capacity == 0)
    return;
  memory_ -= file.capacity;
  --buffered_;
  file.buffer.reset();
  file.capacity = 0;
  Emptied(file);
}

// Destroys the writers with their files, so CloseAll closes and accounts them first. It does not
// report those closes with Closed, hence open_ is set to 0 here. opened_ stays, for the next input
// of a merge.
void DateFiles::Drop() {
  files_.clear();
  std::fill(places_.begin(), places_.end(), 0);
  byName_.clear();
  current_ = nullptr;
  memory_ = 0;
  buffered_ = 0;
  hand_ = 0;
  open_ = 0;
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
  bool gained = manifest_.Add(name);
  // Add stands before the ||, so it runs for each name even when gained is already true.
  for (const std::string& next : ahead)
    gained = manifest_.Add(next) || gained;
  return gained;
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

// Books the file even when Close fails, and returns that failure afterwards. Counts add up over
// several closes: 100 new lines at one and 50 at a later one make 150 in the manifest.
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

void OutputFiles::NoteFailure(Status& first, const Status& failure) {
  if (failure.ok())
    return;
  // A later failure under the same path as first is dropped, not listed twice.
  if (first.ok())
    first = failure;
  else if (failure.path() != first.path())
    furtherFailures_.push_back(failure);
}

Status OutputFiles::OpenDateIn(TextWriter& writer, const std::string& name, const std::string& path,
                               TextWriter::Mode mode) {
  writer.SetBufferSize(DateFiles::kWriterBuffer);
  if (Status opened = writer.OpenIn(folder_.file(), name, path, mode); !opened.ok())
    return opened;
  if (ManifestFile* listed = manifest_.Find(name))
    listed->made = true;
  return Status::Ok();
}

Status OutputFiles::CloseAll() {
  // The first failure fails the run; those of other files are named after it.
  Status first = Status::Ok();
  for (DateFile& file : dates_.files())
    NoteFailure(first, CloseAccounted(file.writer, file.name));
  dates_.Drop();
  NoteFailure(first, CloseCurrent());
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
  // Must come before CloseAll, which closes this handle and clears currentName_.
  Status closed = current_.Sync();
  Status account = CloseAll();
  if (closed.ok())
    closed = account;
  else if (!account.ok())
    furtherFailures_.push_back(account);  // another file's, or the same one's again
  // After a failure filesToSync_ keeps its names; without a folder no names wait there to be
  // synced.
  if (!closed.ok() || !folder_.is_open())
    return closed;
  filesToSync_.erase(current);
  if (Status synced = folder_.SyncFiles(filesToSync_); !synced.ok())
    return synced;
  filesToSync_.clear();
  return Status::Ok();
}

}  // namespace varnex
