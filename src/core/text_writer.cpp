#include "core/text_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "core/field_codecs.h"
#include "core/stop_request.h"
#include "port/system_calls.h"

namespace varnex {
TextWriter::TextWriter() = default;

TextWriter::~TextWriter() {
  CloseQuietly();
}

void TextWriter::CloseQuietly() noexcept {
  // A failure of the close here has no one to tell (not even memory for its message), and may
  // not leave a destructor or a move.
  try {
    (void)Close();
  } catch (...) {
    (void)file_.Close();
  }
}

TextWriter::TextWriter(TextWriter&& other) noexcept {
  *this = std::move(other);
}

TextWriter& TextWriter::operator=(TextWriter&& other) noexcept {
  if (this != &other) {
    CloseQuietly();
    Swap(other);
    // `other` takes what a writer just made holds: no file, no buffer, nothing counted.
    TextWriter().Swap(other);
  }
  return *this;
}

// Every member once: the move above is made of this.
void TextWriter::Swap(TextWriter& other) noexcept {
  using std::swap;
  swap(file_, other.file_);
  swap(identity_, other.identity_);
  swap(path_, other.path_);
  swap(lines_, other.lines_);
  swap(linesTaken_, other.linesTaken_);
  swap(pendingLines_, other.pendingLines_);
  swap(bytes_, other.bytes_);
  swap(column_, other.column_);
  swap(buffer_, other.buffer_);
  swap(capacity_, other.capacity_);
  swap(used_, other.used_);
  swap(aside_, other.aside_);
  swap(asideSize_, other.asideSize_);
  swap(error_, other.error_);
  swap(standardOutput_, other.standardOutput_);
}

Status TextWriter::Open(const std::string& path, Mode mode, Lock lock) {
  (void)Close();
  if (lock == Lock::None) {
    return OpenedAs(port::OpenForWriting(path, mode == Mode::Append ? port::WriteOpen::Append
                                                                    : port::WriteOpen::Truncate),
                    path);
  }
  // Opened without emptying it, so that a file another conversion writes stays as it is. Only a
  // regular file is locked and emptied: a device or a pipe holds no text of its own.
  port::Opened opened = port::OpenForWriting(
      path, mode == Mode::Append ? port::WriteOpen::Append : port::WriteOpen::Keep);
  port::FileInfo info;
  if (opened.error == 0 && port::Describe(opened.file, info) == 0 && info.regular) {
    // The lock comes before the truncation, so a refused lock leaves the other holder's text
    // whole.
    if (!port::TryLock(opened.file)) {
      path_ = path;
      error_ = Status::Failure(Status::Kind::InUse, path);
      return error_;
    }
    if (mode == Mode::Output)
      opened.error = port::Truncate(opened.file);  // a failure there fails the opening
  }
  return OpenedAs(std::move(opened), path);
}

Status TextWriter::OpenStandardOutput(const std::string& shownAs) {
  (void)Close();
  Status opened = OpenedAs(port::OpenStandardOutput(), shownAs);
  standardOutput_ = opened.ok();
  return opened;
}

Status TextWriter::OpenIn(const port::File& folder, const std::string& name,
                          const std::string& path, Mode mode) {
  (void)Close();
  port::Opened opened = port::OpenForWritingIn(
      folder, name, mode == Mode::Append ? port::WriteOpen::Append : port::WriteOpen::CreateNew);
  if (opened.error == 0 && !port::TryLock(opened.file)) {
    path_ = path;
    error_ = Status::Failure(Status::Kind::InUse, path);
    return error_;
  }
  return OpenedAs(std::move(opened), path);
}

Status TextWriter::OpenedAs(port::Opened opened, const std::string& path) {
  path_ = path;
  standardOutput_ = false;
  column_ = 1;
  used_ = 0;
  lines_ = 0;
  linesTaken_ = 0;
  pendingLines_ = 0;
  bytes_ = 0;
  error_ = Status::Ok();
  port::FileInfo info;
  int error = opened.error;
  if (error == 0)
    error = port::Describe(opened.file, info);
  if (error != 0) {
    error_ = Status::FromErrno(path, error);
    return error_;
  }
  identity_ = info.identity;
  file_ = std::move(opened.file);
  if (!buffer_)
    buffer_ = std::make_unique<char[]>(capacity_);
  return Status::Ok();
}

Status TextWriter::Close() {
  if (!file_.is_open())
    return Status::Ok();
  Flush();
  // The file is closed even after a failed flush, whose error then wins over the close's.
  if (const int error = file_.Close(); error != 0 && error_.ok())
    error_ = Status::FromErrno(path_, error);
  Status result = error_;
  error_ = Status::Ok();
  return result;
}

// Unlike Close, this leaves the error in place, so Close returns it again.
Status TextWriter::Sync() {
  if (!file_.is_open())
    return error_;
  Flush();
  if (error_.ok()) {
    if (const int error = port::Sync(file_); error != 0)
      error_ = Status::FromErrno(path_, error);
  }
  return error_;
}

void TextWriter::NotOpen() {
  // The error of a failed opening is kept, as it tells more than this one.
  if (error_.ok())
    error_ = Status::Failure(path_, "the file is not open");
}

std::size_t TextWriter::Send(const char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size && error_.ok()) {
    const port::NativeSize n = port::systemCalls.write(file_.handle(), data + done, size - done);
    if (n < 0 && errno == EPIPE && standardOutput_) {
      // The reader of standard output went away: the command stops, as SIGPIPE would stop it.
      if (!StopRequested())
        RequestStop(kBrokenPipeSignal);
      error_ = Status::Failure(Status::Kind::Interrupted, path_);
      break;
    }
    if (n < 0 && errno != EINTR) {
      error_ = Status::FromErrno(path_, errno);
      break;
    }
    if (n > 0)
      done += static_cast<std::size_t>(n);
    // A write that waits (a full pipe) comes back short or interrupted when a signal asks the
    // run to stop: it is broken off then, not taken up again.
    if (done < size && StopRequested()) {
      error_ = Status::Failure(Status::Kind::Interrupted, path_);
      break;
    }
  }
  bytes_ += static_cast<std::int64_t>(done);
  return done;
}

void TextWriter::Flush() {
  SendLines(buffer_.get(), used_, pendingLines_);
  pendingLines_ = 0;
  used_ = 0;
}

void TextWriter::SendLines(const char* data, std::size_t size, std::int64_t lines) {
  const std::size_t done = Send(data, size);
  // The record lines whose ends did not reach the file are lost; the lines of the header
  // block, when the buffer holds them, come before every record line.
  const std::int64_t lost = std::count(data + done, data + size, '\n');
  lines_ += std::max<std::int64_t>(0, lines - lost);
}

void TextWriter::WriteLinesSlow(const char* data, std::size_t size, std::int64_t lines) {
  if (!file_.is_open())
    return NotOpen();
  if (!error_.ok())
    return;
  if (size < capacity_ / 2) {
    Flush();
    return WriteLines(data, size, lines);
  }
  if (used_ > 0) {
    // The buffer goes out full, as every write of the file does but the last: its room takes
    // the first lines' bytes (a reader of a pipe sees the same writes as lines written one by
    // one would give).
    const std::size_t first = std::min(size, capacity_ - used_);
    const auto firstLines = std::count(data, data + first, '\n');
    std::memcpy(buffer_.get() + used_, data, first);
    used_ += first;
    pendingLines_ += firstLines;
    Flush();
    data += first;
    size -= first;
    lines -= firstLines;
  }
  if (size < capacity_ / 2)
    return WriteLines(data, size, lines);
  SendLines(data, size, lines);
}

void TextWriter::WriteWholeLines(const char* bytes, std::size_t size, std::int64_t lines) {
  if (!file_.is_open())
    return NotOpen();
  if (!error_.ok() || size == 0)
    return;
  if (used_ > 0)
    Flush();
  SendLines(bytes, size, lines);
  column_ = 1;
}

void TextWriter::AppendSlow(const char* data, std::size_t size) {
  if (!file_.is_open())
    return NotOpen();
  if (!error_.ok())
    return;
  while (size > 0) {
    if (used_ == capacity_)
      Flush();
    const std::size_t n = std::min(size, capacity_ - used_);
    std::memcpy(buffer_.get() + used_, data, n);
    used_ += n;
    data += n;
    size -= n;
  }
}

void TextWriter::WriteSpacesSlow(int count) {
  // WriteSpaces has already advanced the column. A count of 30 goes out as 14, 14 and 2.
  while (count > 0) {
    const int n = count < kZoneWidth ? count : kZoneWidth;
    Append(kZoneOfSpaces, static_cast<std::size_t>(n));
    count -= n;
  }
}

void PrintItem(TextWriter& out, std::int64_t number, Ending ending) {
  char text[kNumberItemSize];
  out.Write(std::string_view(text, static_cast<std::size_t>(PutNumberItem(text, number) - text)));
  PrintEnding(out, ending);
}

char* TextWriter::RoomForLineSlow(std::size_t size) {
  const std::size_t room = size + 2 + kLineSlack;
  if (used_ > 0 && file_.is_open() && error_.ok())
    Flush();
  if (room <= capacity_ - used_ && buffer_)
    return buffer_.get() + used_;
  // Longer than the buffer, or no buffer: composed aside and written through Append.
  if (asideSize_ < room) {
    aside_ = std::make_unique<char[]>(room);
    asideSize_ = room;
  }
  return aside_.get();
}

// Also reached when the file is not open or has failed; Append then records or keeps the error and
// drops the line.
void TextWriter::TakeLineSlow(const char* room, std::size_t size, LineBreak lineBreak) {
  Append(room, size);
  if (lineBreak == LineBreak::Lf)
    Append("\n", 1);
  else
    Append("\r\n", 2);
  column_ = 1;
}

}  // namespace varnex
