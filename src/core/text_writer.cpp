#include "core/text_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "core/field_codecs.h"

namespace varnex {
namespace {

WriteFunction writeCall = &::write;

}  // namespace

void SetWriteForTesting(WriteFunction write) {
  writeCall = write != nullptr ? write : &::write;
}

TextWriter::TextWriter() = default;

TextWriter::~TextWriter() {
  (void)Close();
}

TextWriter::TextWriter(TextWriter&& other) noexcept {
  *this = std::move(other);
}

TextWriter& TextWriter::operator=(TextWriter&& other) noexcept {
  if (this != &other) {
    (void)Close();
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    column_ = std::exchange(other.column_, 1);
    buffer_ = std::move(other.buffer_);
    used_ = std::exchange(other.used_, 0);
    error_ = std::exchange(other.error_, Status::Ok());
  }
  return *this;
}

Status TextWriter::Open(const std::string& path, Mode mode) {
  (void)Close();
  path_ = path;
  column_ = 1;
  used_ = 0;
  error_ = Status::Ok();
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (mode == Mode::Append ? O_APPEND : O_TRUNC);
  // Opened without blocking, so that a named pipe nobody reads fails at once instead of
  // hanging the run; writes then block again as for any file.
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK, 0666);
  if (fd < 0) {
    error_ = Status::FromErrno(path, errno);
    return error_;
  }
  const int status = ::fcntl(fd, F_GETFL);
  if (status >= 0)
    (void)::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  fd_ = fd;
  if (!buffer_)
    buffer_ = std::make_unique<char[]>(kBufferSize);
  return Status::Ok();
}

Status TextWriter::Close() {
  if (fd_ < 0)
    return Status::Ok();
  Flush();
  if (::close(fd_) != 0 && error_.ok())
    error_ = Status::FromErrno(path_, errno);
  fd_ = -1;
  Status result = error_;
  error_ = Status::Ok();
  return result;
}

void TextWriter::NotOpen() {
  if (error_.ok())
    error_ = Status::Failure(path_, "the file is not open");
}

void TextWriter::Flush() {
  std::size_t done = 0;
  while (done < used_ && error_.ok()) {
    const ssize_t n = writeCall(fd_, buffer_.get() + done, used_ - done);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      error_ = Status::FromErrno(path_, errno);
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  used_ = 0;
}

void TextWriter::AppendSlow(const char* data, std::size_t size) {
  if (fd_ < 0)
    return NotOpen();
  if (!error_.ok())
    return;
  while (size > 0) {
    if (used_ == kBufferSize)
      Flush();
    const std::size_t n = std::min(size, kBufferSize - used_);
    std::memcpy(buffer_.get() + used_, data, n);
    used_ += n;
    data += n;
    size -= n;
  }
}

void TextWriter::WriteSpacesSlow(int count) {
  while (count > 0) {
    const int n = count < kZoneWidth ? count : kZoneWidth;
    Append(kZoneOfSpaces, static_cast<std::size_t>(n));
    count -= n;
  }
}

void PrintItem(TextWriter& out, std::int64_t number, Ending ending) {
  char text[kNumberItemSize];
  out.Write(std::string_view(text, static_cast<std::size_t>(PutNumberItem(number, text) - text)));
  PrintEnding(out, ending);
}

void LineText::EndAside() {
  PrintItem(out_, std::string_view(text_, size_), Ending::EndOfLine);
  StartAtColumn(out_.column());
}

void LineText::Send() {
  if (inPlace_ != nullptr)
    out_.TakeInPlace(size_);
  else
    PrintItem(out_, std::string_view(text_, size_), Ending::Nothing);
  StartAtColumn(out_.column());
}

void LineText::Direct(std::string_view text, Ending ending) {
  Send();
  PrintItem(out_, text, ending);
  StartAtColumn(out_.column());
}

}  // namespace varnex
