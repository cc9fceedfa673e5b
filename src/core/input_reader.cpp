#include "core/input_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

namespace varnex {
namespace {

PreadFunction preadCall = &::pread;

// A path that names nothing reads as an empty file when its folder exists.
bool FolderOfPathExists(const std::string& path) {
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (folder.empty())
    folder = ".";
  std::error_code ignored;
  return std::filesystem::is_directory(folder, ignored);
}

}  // namespace

void SetPreadForTesting(PreadFunction pread) {
  preadCall = pread != nullptr ? pread : &::pread;
}

InputReader::InputReader() = default;

InputReader::~InputReader() {
  Close();
}

InputReader::InputReader(InputReader&& other) noexcept {
  *this = std::move(other);
}

InputReader& InputReader::operator=(InputReader&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    open_ = std::exchange(other.open_, false);
    path_ = std::move(other.path_);
    size_ = std::exchange(other.size_, 0);
    buffer_ = std::move(other.buffer_);
    bufferStart_ = std::exchange(other.bufferStart_, 0);
    bufferLength_ = std::exchange(other.bufferLength_, 0);
    error_ = std::exchange(other.error_, Status::Ok());
  }
  return *this;
}

Status InputReader::Open(const std::string& path) {
  Close();
  path_ = path;
  // O_NONBLOCK: opening a named pipe that no program writes would otherwise wait for ever. It
  // changes nothing for a regular file, and anything else reads as an empty input.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    const int openErrno = errno;
    if (openErrno == ENOENT && !path.empty() && FolderOfPathExists(path)) {
      open_ = true;  // an empty input; nothing is created
      return Status::Ok();
    }
    return Status::FromErrno(path, openErrno);
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int statErrno = errno;
    ::close(fd);
    return Status::FromErrno(path, statErrno);
  }
  if (S_ISDIR(info.st_mode)) {
    ::close(fd);
    return Status::FromErrno(path, EISDIR);
  }
  fd_ = fd;
  open_ = true;
  size_ = S_ISREG(info.st_mode) ? static_cast<std::int64_t>(info.st_size) : 0;
  return Status::Ok();
}

void InputReader::Close() {
  if (fd_ >= 0)
    ::close(fd_);
  fd_ = -1;
  open_ = false;
  size_ = 0;
  bufferStart_ = 0;
  bufferLength_ = 0;
  error_ = Status::Ok();
}

bool InputReader::Fill(std::int64_t offset) {
  if (!buffer_)
    buffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(kChunkSize + kPeekReadPast);
  const std::int64_t start = offset - offset % kChunkSize;
  const std::int64_t wanted = std::min<std::int64_t>(kChunkSize, size_ - start);
  std::int64_t got = 0;
  while (got < wanted) {
    const ssize_t n = preadCall(fd_, buffer_.get() + got, static_cast<std::size_t>(wanted - got),
                                static_cast<off_t>(start + got));
    if (n < 0) {
      if (errno == EINTR)
        continue;
      if (error_.ok())
        error_ = Status::FromErrno(path_, errno);
      bufferLength_ = 0;
      return false;
    }
    if (n == 0) {
      // The file became shorter since it was opened: what it held then is gone, and the rest of
      // it would read as made-up zeros.
      if (error_.ok())
        error_ = Status::Failure(path_, std::string(kChangedReason));
      bufferLength_ = 0;
      return false;
    }
    got += n;
  }
  // Zeros for the bytes that may be read past the piece.
  std::memset(buffer_.get() + got, 0, kPeekReadPast);
  bufferStart_ = start;
  bufferLength_ = wanted;
  return true;
}

bool InputReader::ReadScattered(std::int64_t position, std::uint8_t* out, std::size_t count) {
  std::int64_t offset = position - 1;
  std::size_t done = 0;
  while (done < count) {
    if (offset < 0 || offset >= size_ || fd_ < 0 || !error_.ok())
      break;
    const std::size_t inFile =
        static_cast<std::size_t>(std::min<std::int64_t>(size_ - offset, count - done));
    const ssize_t n = preadCall(fd_, out + done, inFile, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      if (error_.ok()) {
        error_ = n < 0 ? Status::FromErrno(path_, errno)
                       : Status::Failure(path_, std::string(kChangedReason));
      }
      break;
    }
    done += static_cast<std::size_t>(n);
    offset += n;
  }
  std::memset(out + done, 0, count - done);
  return error_.ok();
}

std::int64_t InputReader::DataEnd() const {
  if (fd_ < 0)
    return 0;
  // Each stretch of data runs from SEEK_DATA to the next SEEK_HOLE; the last one ends the data.
  std::int64_t end = 0;
  off_t from = 0;
  while (from < size_) {
    const off_t data = ::lseek(fd_, from, SEEK_DATA);
    if (data < 0)
      return errno == ENXIO ? end : size_;  // ENXIO: no data after `from`
    const off_t hole = ::lseek(fd_, data, SEEK_HOLE);
    if (hole < 0)
      return size_;
    end = hole;
    from = hole;
  }
  return std::min<std::int64_t>(end, size_);
}

std::uint8_t InputReader::ByteSlow(std::int64_t offset) {
  if (offset < 0 || offset >= size_ || fd_ < 0 || !error_.ok())
    return 0;
  if (!Fill(offset))
    return 0;
  return buffer_[static_cast<std::size_t>(offset - bufferStart_)];
}

bool InputReader::Read(std::int64_t position, std::uint8_t* out, std::size_t count) {
  std::int64_t offset = position - 1;
  while (count > 0) {
    if (offset < 0 || offset >= size_ || fd_ < 0 || !error_.ok()) {
      std::memset(out, 0, count);
      break;
    }
    if (offset < bufferStart_ || offset >= bufferStart_ + bufferLength_) {
      if (!Fill(offset))
        continue;  // the loop above zeroes the rest
    }
    const std::int64_t inBuffer = bufferStart_ + bufferLength_ - offset;
    const std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(inBuffer, count));
    std::memcpy(out, buffer_.get() + (offset - bufferStart_), n);
    out += n;
    offset += static_cast<std::int64_t>(n);
    count -= n;
  }
  return error_.ok();
}

}  // namespace varnex
