// InputReader: the one reader of input bytes. It serves the bytes of a switch file at 1-based
// positions (64-bit), reads ahead in large aligned pieces, and yields 0 for every position
// past the end of the file. The size is taken once, when the file is opened: bytes the file grows
// by after that are not read, and a file that becomes shorter than that size fails the next read
// that reaches past its new end (kChangedReason). A read that the system refuses is never taken
// for the end of the file: it is kept as error() and reported by the command that reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/status.h"
#include "port/file.h"

namespace varnex {

// The reason of the failure of a read inside the size the file had when it was opened that comes
// back short: the file was cut (or is being replaced) while it was read.
inline constexpr std::string_view kChangedReason = "the file changed during the run";

class InputReader {
 public:
  InputReader();
  ~InputReader();
  InputReader(InputReader&& other) noexcept;
  InputReader& operator=(InputReader&& other) noexcept;
  InputReader(const InputReader&) = delete;
  InputReader& operator=(const InputReader&) = delete;

  // Opens `path` for reading bytes, closing any file opened before. A path that names no file
  // in an existing folder opens as an empty input and creates nothing. A missing folder, a
  // folder given as the file, or a file that cannot be read is a failure naming `path`.
  Status Open(const std::string& path);
  void Close();
  bool is_open() const { return open_; }
  // Opens the file `other` has open once more, by its path, as it was when `other` opened it
  // (StartedAs): fails when the path names another file now, or it has changed.
  Status OpenSameAs(const InputReader& other);

  // The path as given to Open, and the length of the file in bytes when it was opened.
  const std::string& path() const { return path_; }
  std::int64_t size() const { return size_; }

  // Whether the bytes at positions `position` to `position + count - 1` all lie in the file.
  bool Holds(std::int64_t position, std::int64_t count) const {
    return position >= 1 && count >= 0 && position - 1 + count <= size_;
  }

  // The byte at a 1-based position; 0 past the end of the file, before position 1, and after
  // a read error.
  std::uint8_t Byte(std::int64_t position) {
    const std::int64_t offset = position - 1;
    if (offset >= bufferStart_ && offset < bufferStart_ + bufferLength_) {
      return buffer_[static_cast<std::size_t>(offset - bufferStart_)];
    }
    return ByteSlow(offset);
  }

  // The `count` bytes from a 1-based position where they lie whole in the piece read ahead,
  // without a copy; nullptr otherwise (then Read them). The bytes stay valid until the next
  // call of Byte, Read or Peek, and kPeekReadPast more bytes after them may be read (their
  // values do not matter), so that they can be taken sixteen at a time.
  const std::uint8_t* Peek(std::int64_t position, std::int64_t count) const {
    const std::int64_t offset = position - 1;
    if (offset >= bufferStart_ && count >= 0 && offset + count <= bufferStart_ + bufferLength_) {
      return buffer_.get() + (offset - bufferStart_);
    }
    return nullptr;
  }

  // Copies `count` bytes starting at a 1-based position into `out`, 0 past the end of the
  // file. Returns false after a read error (the bytes it could not read are 0).
  bool Read(std::int64_t position, std::uint8_t* out, std::size_t count);

  // The same with one read of the system for exactly these bytes, never a piece read ahead: for
  // the scattered reads of the block count, each of which would otherwise read a whole piece.
  bool ReadScattered(std::int64_t position, std::uint8_t* out, std::size_t count);

  // Reads the `count` bytes from a 1-based position (at most kChunkSize, and none at or past the
  // size) in one read, as the piece read ahead that Peek serves: for a worker that takes a run
  // of blocks. False after a read error.
  bool ReadPiece(std::int64_t position, std::int64_t count);

  // The end of the file's last stretch of data, at most size(): after it the file holds only
  // holes (a sparse file), which read as zeros. size() where the file system cannot tell.
  std::int64_t DataEnd() const;

  // Ok, or the first read error since the file was opened.
  const Status& error() const { return error_; }

  // What the file was when it was opened: its size, modification time and identity.
  const port::FileInfo& opened() const { return opened_; }
  // Takes `earlier` (what an earlier opening of the same path found) as what the file was at the
  // start: a file replaced or rewritten since then counts as changed.
  void StartedAs(const port::FileInfo& earlier) { opened_ = earlier; }
  // Whether the file is still what it was at the start: the same size and modification time, and
  // its path still names it (not a file put in its place). Fails under path() with
  // kChangedReason otherwise. The change time is not looked at: a change of the file's rights or
  // a backup program changes it, not the data.
  Status CheckUnchanged() const;

  static constexpr std::int64_t kChunkSize = 1 << 20;
  static constexpr std::size_t kPeekReadPast = 64;

 private:
  std::uint8_t ByteSlow(std::int64_t offset);
  // Fills the buffer with the aligned chunk that holds `offset`; false on a read error.
  bool Fill(std::int64_t offset);
  // Fills the buffer with the `wanted` bytes from `start` on; false on a read error.
  bool FillAt(std::int64_t start, std::int64_t wanted);
  // Reads `count` bytes at `offset` into `out`, taking up interrupted and short reads: the
  // number read, fewer than `count` only after a failure kept in error_.
  std::int64_t PreadAll(std::int64_t offset, std::uint8_t* out, std::int64_t count);

  port::File file_;
  bool open_ = false;
  std::string path_;
  std::int64_t size_ = 0;
  port::FileInfo opened_;
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::int64_t bufferStart_ = 0;
  std::int64_t bufferLength_ = 0;
  Status error_ = Status::Ok();
};

}  // namespace varnex
