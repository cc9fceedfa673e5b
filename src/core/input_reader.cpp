/*
 * Reads an input file at given positions through one buffer, with zeros standing for bytes outside
 * the file. Callers' positions count from 1, file offsets from 0. Open records the size and
 * details of the file; the reads stay within that size, and CheckUnchanged compares the details
 * later. The first read error is kept in error_ and stops further reading until Close or a new
 * Open clears it.
 */
#include "core/input_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include "port/system_calls.h"

namespace varnex {
namespace {

// A path that names nothing reads as an empty file when its folder exists.
bool FolderOfPathExists(const std::string& path) {
  // A bare file name has no parent part; its folder is the current one.
  const std::filesystem::path folder = port::PathOf(path).parent_path();
  return port::IsFolder(folder.empty() ? "." : port::TextOf(folder));
}

}  // namespace

InputReader::InputReader() = default;

InputReader::~InputReader() {
  Close();
}

InputReader::InputReader(InputReader&& other) noexcept {
  *this = std::move(other);
}

InputReader& InputReader::operator=(InputReader&& other) noexcept {
  // Moving onto itself must do nothing, since Close would drop the file. The other reader is left
  // closed, with size and buffer range 0, so it cannot serve bytes from the buffer it gave away.
  if (this != &other) {
    Close();
    file_ = std::move(other.file_);
    open_ = std::exchange(other.open_, false);
    path_ = std::move(other.path_);
    size_ = std::exchange(other.size_, 0);
    opened_ = other.opened_;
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
  // A named pipe that no program writes reads as an empty input instead of waiting for ever.
  port::Opened opened = port::OpenForReading(path);
  if (opened.error != 0) {
    // Success here leaves file_ closed, which is why the reads test file_.is_open() and not just
    // the offset.
    if (opened.error == ENOENT && !path.empty() && FolderOfPathExists(path)) {
      open_ = true;  // an empty input; nothing is created
      return Status::Ok();
    }
    return Status::FromErrno(path, opened.error);
  }
  port::FileInfo info;
  if (const int error = port::Describe(opened.file, info); error != 0)
    return Status::FromErrno(path, error);
  // Some systems let a folder be opened for reading, so it is refused here and not at the first
  // read.
  if (info.directory)
    return Status::FromErrno(path, EISDIR);
  // The file is taken over only after all checks, so a failed Open leaves the reader closed.
  file_ = std::move(opened.file);
  open_ = true;
  // A pipe or device has no fixed size; with 0, Read and ReadScattered give zeros for it.
  size_ = info.regular ? info.size : 0;
  opened_ = info;
  return Status::Ok();
}

Status InputReader::OpenSameAs(const InputReader& other) {
  if (Status opened = Open(other.path()); !opened.ok())
    return opened;
  // The name may lead to another file by now, so the other reader's details are handed over before
  // the check that compares with them.
  StartedAs(other.opened());
  if (Status unchanged = CheckUnchanged(); !unchanged.ok())
    return unchanged;
  // If the file has vanished, Open may succeed as an empty input and CheckUnchanged has nothing to
  // compare; the differing size still shows it.
  if (size_ != other.size())
    return Status::Failure(path_, std::string(kChangedReason));
  return Status::Ok();
}

Status InputReader::CheckUnchanged() const {
  if (!file_.is_open() || !opened_.regular)
    return Status::Ok();  // an input that names no file, or a device: nothing to compare
  port::FileInfo now;
  port::FileInfo named;
  // The open handle shows a change of size or time, but after a rename it still leads to the old
  // file. Looking up the path again finds a replacement under the same name.
  const bool same = port::Describe(file_, now) == 0 && now.size == opened_.size &&
                    now.modifiedNanoseconds == opened_.modifiedNanoseconds &&
                    now.identity == opened_.identity && port::DescribePath(path_, named) == 0 &&
                    named.identity == opened_.identity;
  return same ? Status::Ok() : Status::Failure(path_, std::string(kChangedReason));
}

// The buffer's memory is kept for the next file, but its range is emptied so that old bytes are
// not served.
void InputReader::Close() {
  (void)file_.Close();
  open_ = false;
  size_ = 0;
  opened_ = {};
  bufferStart_ = 0;
  bufferLength_ = 0;
  error_ = Status::Ok();
}

std::int64_t InputReader::PreadAll(std::int64_t offset, std::uint8_t* out, std::int64_t count) {
  std::int64_t got = 0;
  // pread may return fewer bytes than asked, so it is repeated from where it stopped. A result
  // below `count` means that error_ is set.
  while (got < count) {
    const port::NativeSize n =
        port::systemCalls.pread(file_.handle(), out + got, static_cast<std::size_t>(count - got),
                                static_cast<port::NativeOffset>(offset + got));
    if (n < 0) {
      if (errno == EINTR)
        continue;
      if (error_.ok())
        error_ = Status::FromErrno(path_, errno);
      break;
    }
    if (n == 0) {
      // The file became shorter since it was opened: what it held then is gone, and the rest of
      // it would read as made-up zeros.
      if (error_.ok())
        error_ = Status::Failure(path_, std::string(kChangedReason));
      break;
    }
    got += n;
  }
  return got;
}

bool InputReader::Fill(std::int64_t offset) {
  // Loads the whole chunk around the offset: if chunks were 100 bytes, offset 250 would load from
  // 200. The offset must be inside the file; the last chunk ends at size_.
  const std::int64_t start = offset - offset % kChunkSize;
  return FillAt(start, std::min<std::int64_t>(kChunkSize, size_ - start));
}

bool InputReader::ReadPiece(std::int64_t position, std::int64_t count) {
  const std::int64_t start = position - 1;
  if (start < 0 || !file_.is_open() || !error_.ok())
    return error_.ok();
  // The piece starts exactly at the position, not on a chunk boundary, and is cut at the file's
  // end and at one chunk. In a 1000-byte file, position 901 with count 200 loads no more than 100
  // bytes; a position past the end loads none and still succeeds.
  return FillAt(start, std::clamp<std::int64_t>(std::min(count, size_ - start), 0, kChunkSize));
}

bool InputReader::FillAt(std::int64_t start, std::int64_t wanted) {
  if (!buffer_)
    buffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(kChunkSize + kPeekReadPast);
  if (PreadAll(start, buffer_.get(), wanted) < wanted) {
    // The failed read may have overwritten part of the buffer, so its old range no longer holds.
    bufferLength_ = 0;
    return false;
  }
  // Zeros for the bytes that may be read past the piece.
  std::memset(buffer_.get() + wanted, 0, kPeekReadPast);
  bufferStart_ = start;
  bufferLength_ = wanted;
  return true;
}

// Reads straight into `out` and leaves the buffer as it was, so a distant read does not displace
// the current chunk. Bytes outside the file are zeros and no failure; false means a read error.
bool InputReader::ReadScattered(std::int64_t position, std::uint8_t* out, std::size_t count) {
  const std::int64_t offset = position - 1;
  std::size_t done = 0;
  if (offset >= 0 && offset < size_ && file_.is_open() && error_.ok()) {
    const std::int64_t inFile =
        std::min<std::int64_t>(size_ - offset, static_cast<std::int64_t>(count));
    done = static_cast<std::size_t>(PreadAll(offset, out, inFile));
  }
  std::memset(out + done, 0, count - done);
  return error_.ok();
}

std::int64_t InputReader::DataEnd() const {
  return file_.is_open() ? port::DataEnd(file_, size_) : 0;
}

// A 0 may be a real byte, a place outside the file or a failed read; error_ tells the last apart.
std::uint8_t InputReader::ByteSlow(std::int64_t offset) {
  if (offset < 0 || offset >= size_ || !file_.is_open() || !error_.ok())
    return 0;
  if (!Fill(offset))
    return 0;
  return buffer_[static_cast<std::size_t>(offset - bufferStart_)];
}

bool InputReader::Read(std::int64_t position, std::uint8_t* out, std::size_t count) {
  std::int64_t offset = position - 1;
  while (count > 0) {
    if (offset < 0 || offset >= size_ || !file_.is_open() || !error_.ok()) {
      std::memset(out, 0, count);
      break;
    }
    // Whatever the buffer holds is used first, also a piece from ReadPiece. Ten bytes that start 4
    // before its end are copied as 4, then a Fill, then 6.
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
