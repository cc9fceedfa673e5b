// TextWriter: the one buffered writer of output text files, and PrintItem, through which every
// character of every output file of both jobs is written. A writer knows the column (1-based)
// at which its next character goes; lines end with CR LF. Write errors are kept, not thrown:
// the first one stays in error() and is returned again by Close(), so the caller can tell the
// user which file failed and why. See docs/formats.md, "Output text".
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "core/always_inline.h"
#include "core/digits.h"
#include "core/status.h"
#include "port/file.h"

namespace varnex {

// Print zones are runs of 14 columns: zone k begins at column 14k + 1.
inline constexpr int kZoneWidth = 14;
inline constexpr char kZoneOfSpaces[kZoneWidth + 1] = "              ";

// How messages name the standard output when the records go there.
inline constexpr const char* kStandardOutputName = "standard output";

// The three endings of a printed item.
enum class Ending { ZoneAdvance, Nothing, EndOfLine };

// How a composed line ends: CR LF, as every text file of the window's forms, or LF alone, as a
// JSON Lines file.
enum class LineBreak { CrLf, Lf };

class TextWriter {
 public:
  enum class Mode { Output, Append };
  // Whether an output opened by its path is locked against another conversion for as long as it
  // is open: the lock is taken before the file is emptied.
  enum class Lock { None, Exclusive };

  TextWriter();
  ~TextWriter();
  TextWriter(TextWriter&& other) noexcept;
  TextWriter& operator=(TextWriter&& other) noexcept;
  // Trades everything with `other`, the open files, their buffers and accounts.
  void Swap(TextWriter& other) noexcept;
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  // Opens `path` as a text file: Output creates it or empties it, Append creates it or adds
  // after its end; a symbolic link is followed. With Lock::Exclusive a file that another
  // conversion holds is not touched: the failure is of the kind InUse. The column starts at 1.
  // A file already open is closed first and its error, if any, is lost: callers close
  // explicitly when they care.
  Status Open(const std::string& path, Mode mode, Lock lock = Lock::None);
  // Opens the process's standard output (a pipe, a terminal or a file the shell opened), taken
  // as it is: nothing emptied, no lock. Its messages name it `shownAs`. A write that finds its
  // reader gone (EPIPE) asks the command to stop, as SIGPIPE would (kBrokenPipeSignal), and
  // fails as a write broken off by a stop: the run ends quietly, its files closed.
  Status OpenStandardOutput(const std::string& shownAs);
  // Opens `name` in an open folder (`path` names it for the messages): a symbolic link there
  // fails, never followed; Output creates a file that must not exist yet. The file is locked
  // against another conversion as Lock::Exclusive locks it.
  Status OpenIn(const port::File& folder, const std::string& name, const std::string& path,
                Mode mode);
  // Flushes and closes. Returns the first error since Open, the flush's or the close's. A
  // writer that is not open returns ok.
  Status Close();
  // Flushes and puts the file on the disk (a device or a pipe has nothing to put), before
  // Close: a failure there is a write failure of the file.
  Status Sync();
  bool is_open() const { return file_.is_open(); }

  // The identity of the file open now, or of the last one opened.
  const port::FileIdentity& identity() const { return identity_; }
  // The record lines of the file that reached it, and its bytes that did, since Open: after a
  // failed write they never count what the file does not hold.
  std::int64_t lines() const { return lines_; }
  std::int64_t bytes() const { return bytes_; }
  // The record lines that reached the file since Open or the last call: a file kept open over
  // several inputs of a merge counts each input's lines once.
  std::int64_t TakeNewLines() { return lines_ - std::exchange(linesTaken_, lines_); }
  // One record line was handed to the writer whole, to count in lines() once it reaches the file.
  void CountLine() {
    if (error_.ok())
      ++pendingLines_;
  }

  // Whole record lines composed elsewhere (by the workers of a run), each with its line break:
  // `lines` of them in `size` bytes, counted as CountLine counts each. A piece of half the buffer
  // or more goes to the file from where it lies, after what the buffer holds (filled up with its
  // first bytes). REQUIRES: column() is 1.
  void WriteLines(const char* data, std::size_t size, std::int64_t lines) {
    if (size < capacity_ / 2 && size <= capacity_ - used_ && file_.is_open() && error_.ok()) {
      std::memcpy(buffer_.get() + used_, data, size);
      used_ += size;
      pendingLines_ += lines;
      return;
    }
    WriteLinesSlow(data, size, lines);
  }

  const std::string& path() const { return path_; }
  int column() const { return column_; }
  // Ok, or the first write error since Open. Writing to a writer that is not open is an error.
  const Status& error() const { return error_; }

  // Raw characters; the column advances by their number. Only PrintItem calls these.
  void Write(std::string_view text) {
    column_ += static_cast<int>(text.size());
    Append(text.data(), text.size());
  }
  void WriteSpaces(int count) {
    if (count <= 0)
      return;
    column_ += count;
    if (count <= kZoneWidth)
      return Append(kZoneOfSpaces, static_cast<std::size_t>(count));
    WriteSpacesSlow(count);
  }
  void EndLine() {
    Append("\r\n", 2);
    column_ = 1;
  }

  // For LineText: room for a line of up to `size` characters, its CR LF and kLineSlack bytes
  // more, where the line is composed in place: the free end of the buffer (sent first when it has
  // not the room), or the writer's own room aside for a line longer than the buffer. Then the
  // taking of the `size` characters composed there, with the line break after them.
  char* RoomForLine(std::size_t size) {
    if (size + 2 + kLineSlack <= capacity_ - used_ && buffer_)
      return buffer_.get() + used_;
    return RoomForLineSlow(size);
  }
  void TakeLine(const char* room, std::size_t size, LineBreak lineBreak = LineBreak::CrLf) {
    if (buffer_ && room == buffer_.get() + used_ && file_.is_open() && error_.ok()) {
      char* const end = buffer_.get() + used_ + size;
      // The room made for the line holds its line break.
      if (lineBreak == LineBreak::Lf) {
        end[0] = '\n';
        used_ += size + 1;
      } else {
        end[0] = '\r';
        end[1] = '\n';
        used_ += size + 2;
      }
      column_ = 1;
      return;
    }
    TakeLineSlow(room, size, lineBreak);
  }
  // The `size` bytes composed at `room` (made by RoomForLine), whole lines with their line
  // breaks.
  void TakeLines(const char* room, std::size_t size) {
    if (buffer_ && room == buffer_.get() + used_ && file_.is_open() && error_.ok()) {
      used_ += size;
      column_ = 1;
      return;
    }
    Append(room, size);
    column_ = 1;
  }
  static constexpr std::size_t kLineSlack = 64;
  // `size` bytes composed elsewhere that are `lines` whole record lines, written after what the
  // writer holds (straight from `bytes`), to count in lines() once they reach the file.
  void WriteWholeLines(const char* bytes, std::size_t size, std::int64_t lines);

  static constexpr std::size_t kBufferSize = 256 * 1024;
  // A buffer of `size` bytes instead of kBufferSize, for a writer whose lines come whole from a
  // buffer of their own (WriteWholeLines): before its first Open.
  void SetBufferSize(std::size_t size) {
    if (!buffer_)
      capacity_ = size;
  }

 private:
  // Copies into the buffer; the slow path flushes a full buffer and records errors.
  void Append(const char* data, std::size_t size) {
    if (size == 0)
      return;
    if (size <= capacity_ - used_ && file_.is_open() && error_.ok()) {
      std::memcpy(buffer_.get() + used_, data, size);
      used_ += size;
      return;
    }
    AppendSlow(data, size);
  }
  void AppendSlow(const char* data, std::size_t size);
  void WriteSpacesSlow(int count);
  char* RoomForLineSlow(std::size_t size);
  void TakeLineSlow(const char* room, std::size_t size, LineBreak lineBreak);
  void WriteLinesSlow(const char* data, std::size_t size, std::int64_t lines);
  void Flush();
  // Writes `size` bytes to the file, up to the first failure; how many it wrote.
  std::size_t Send(const char* data, std::size_t size);
  // Sends `size` bytes, `lines` record lines among them: the lines whose ends reached the file
  // are counted.
  void SendLines(const char* data, std::size_t size, std::int64_t lines);
  void CloseQuietly() noexcept;
  void NotOpen();
  // Takes a file opened for `path` (or the error of its opening) as the writer's file.
  Status OpenedAs(port::Opened opened, const std::string& path);

  port::File file_;
  port::FileIdentity identity_;
  std::string path_;
  std::int64_t lines_ = 0;
  std::int64_t linesTaken_ = 0;    // lines_ at the last TakeNewLines
  std::int64_t pendingLines_ = 0;  // record lines in the buffer
  std::int64_t bytes_ = 0;
  int column_ = 1;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = kBufferSize;
  std::size_t used_ = 0;
  std::unique_ptr<char[]> aside_;  // a line too long for the buffer
  std::size_t asideSize_ = 0;
  Status error_ = Status::Ok();
  bool standardOutput_ = false;  // opened by OpenStandardOutput
};

// The ending of an item: spaces up to the next zone start after the current column (1 to 14),
// nothing, or CR LF.
inline void PrintEnding(TextWriter& out, Ending ending) {
  switch (ending) {
    case Ending::ZoneAdvance:
      out.WriteSpaces(kZoneWidth - (out.column() - 1) % kZoneWidth);
      break;
    case Ending::Nothing:
      break;
    case Ending::EndOfLine:
      out.EndLine();
      break;
  }
}

// A text item: its characters as they are, then the ending.
inline void PrintItem(TextWriter& out, std::string_view text, Ending ending) {
  out.Write(text);
  PrintEnding(out, ending);
}
// A number item: a sign position (space, or "-" for a negative value), the decimal digits,
// one space, then the ending.
void PrintItem(TextWriter& out, std::int64_t number, Ending ending);
inline void PrintItem(TextWriter& out, const char* text, Ending ending) {
  PrintItem(out, std::string_view(text), ending);
}
inline void PrintItem(TextWriter& out, const std::string& text, Ending ending) {
  PrintItem(out, std::string_view(text), ending);
}
inline void PrintItem(TextWriter& out, int number, Ending ending) {
  PrintItem(out, static_cast<std::int64_t>(number), ending);
}

// The characters of a number item before its ending: the sign position (a space, or "-" for
// a negative value), the decimal digits, one space. Writes at most kNumberItemSize of them and
// nothing past.
inline constexpr std::size_t kNumberItemSize = 22;
inline char* PutNumberItem(char* at, std::int64_t number) {
  *at++ = number < 0 ? '-' : ' ';
  at = PutDecimal(
      at, number < 0 ? -static_cast<std::uint64_t>(number) : static_cast<std::uint64_t>(number));
  *at++ = ' ';
  return at;
}

// LineComposer: one line composed item by item at a room its caller made, for the record lines
// written millions of times a run. Its items and their endings give exactly the characters
// PrintItem would give them one by one from the column the line starts at. The room holds the
// line at its longest, its line break and TextWriter::kLineSlack bytes more, so no item looks for
// room.
//
// Every item is put by a function put(at) that writes its characters at `at` and returns their
// end; it may store up to TextWriter::kLineSlack bytes past that end, which the next item covers.
class LineComposer {
 public:
  // A line at `room` that starts at `column` (1: a line of its own).
  explicit LineComposer(char* room, int column = 1)
      : base_(room),
        at_(room),
        zoneStart_(column == 1 ? 0 : -static_cast<std::ptrdiff_t>((column - 1) % kZoneWidth)) {}
  LineComposer(const LineComposer&) = delete;
  LineComposer& operator=(const LineComposer&) = delete;

  // An item and the spaces up to the next zone start after it (1 to 14).
  template <class Put>
  VARNEX_ALWAYS_INLINE void Zoned(Put put) {
    char* const end = put(at_);
    std::memcpy(end, kZoneOfSpaces, kZoneWidth);
    at_ = end + ZoneRest(static_cast<std::size_t>(end - base_ - zoneStart_));
    zoneStart_ = at_ - base_;
  }
  // The same, giving the end of the item before its spaces.
  template <class Put>
  VARNEX_ALWAYS_INLINE char* ZonedItem(Put put) {
    char* const end = put(at_);
    std::memcpy(end, kZoneOfSpaces, kZoneWidth);
    at_ = end + ZoneRest(static_cast<std::size_t>(end - base_ - zoneStart_));
    zoneStart_ = at_ - base_;
    return end;
  }
  // An item as it stands.
  template <class Put>
  VARNEX_ALWAYS_INLINE void Plain(Put put) {
    at_ = put(at_);
  }
  VARNEX_ALWAYS_INLINE void Text(std::string_view text) {
    std::memcpy(at_, text.data(), text.size());
    at_ += text.size();
  }
  VARNEX_ALWAYS_INLINE void Char(char c) { *at_++ = c; }
  // Takes back the last `count` characters put, or all after `end`.
  VARNEX_ALWAYS_INLINE void TakeBack(std::size_t count = 1) { at_ -= count; }
  VARNEX_ALWAYS_INLINE void CutAt(char* end) { at_ = end; }
  // The line break after the items; the end of the line.
  VARNEX_ALWAYS_INLINE char* Break(LineBreak lineBreak) {
    if (lineBreak == LineBreak::Lf) {
      *at_++ = '\n';
    } else {
      at_[0] = '\r';
      at_[1] = '\n';
      at_ += 2;
    }
    return at_;
  }

  char* base() const { return base_; }
  char* at() const { return at_; }

 private:
  // The spaces from n characters of a zone to the next zone start (1 to 14).
  static std::size_t ZoneRest(std::size_t inZone) {
    return inZone < kZoneRests.size() ? kZoneRests[inZone] : kZoneWidth - inZone % kZoneWidth;
  }
  static constexpr std::array<std::uint8_t, 64> kZoneRests = [] {
    std::array<std::uint8_t, 64> rests{};
    for (std::size_t n = 0; n < rests.size(); ++n)
      rests[n] = static_cast<std::uint8_t>(kZoneWidth - n % kZoneWidth);
    return rests;
  }();

  char* base_;
  char* at_;
  // Where the zone of the next character starts, from base_: at or before 0 for the column the
  // line began at, at the end of the last zoned item after it.
  std::ptrdiff_t zoneStart_ = 0;
};

// LineText: a line composed straight where a writer takes it, from the writer's column, then
// taken whole with its line break. The caller names the most characters the line can take.
class LineText : public LineComposer {
 public:
  LineText(TextWriter& out, std::size_t longest)
      : LineComposer(out.RoomForLine(longest), out.column()), out_(out) {}

  // The line break; the line goes to the writer.
  void End(LineBreak lineBreak = LineBreak::CrLf) {
    out_.TakeLine(base(), static_cast<std::size_t>(at() - base()), lineBreak);
  }

 private:
  TextWriter& out_;
};

}  // namespace varnex
