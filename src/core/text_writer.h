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

#include "core/field_codecs.h"
#include "core/field_text.h"
#include "core/status.h"
#include "port/file.h"

namespace varnex {

// Print zones are runs of 14 columns: zone k begins at column 14k + 1.
inline constexpr int kZoneWidth = 14;
inline constexpr char kZoneOfSpaces[kZoneWidth + 1] = "              ";

// The three endings of a printed item.
enum class Ending { ZoneAdvance, Nothing, EndOfLine };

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
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  // Opens `path` as a text file: Output creates it or empties it, Append creates it or adds
  // after its end; a symbolic link is followed. With Lock::Exclusive a file that another
  // conversion holds is not touched: the failure is of the kind InUse. The column starts at 1.
  // A file already open is closed first and its error, if any, is lost: callers close
  // explicitly when they care.
  Status Open(const std::string& path, Mode mode, Lock lock = Lock::None);
  // Opens `name` in an open folder (`path` names it for the messages): a symbolic link there
  // fails, never followed; Output creates a file that must not exist yet.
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
  // One record line was handed to the writer whole, to count in lines() once it reaches the file.
  void CountLine() {
    if (error_.ok())
      ++pendingLines_;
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
  // A text and the spaces up to the next zone start after it: one item with a zone advance.
  void WriteZoned(std::string_view text) {
    const std::size_t size = text.size();
    const int spaces = kZoneWidth - static_cast<int>((column_ - 1 + size) % kZoneWidth);
    if (size + kZoneWidth <= kBufferSize - used_ && file_.is_open() && error_.ok()) {
      char* at = buffer_.get() + used_;
      if (size > 0)
        std::memcpy(at, text.data(), size);
      std::memcpy(at + size, kZoneOfSpaces, kZoneWidth);
      used_ += size + static_cast<std::size_t>(spaces);
      column_ += static_cast<int>(size) + spaces;
      return;
    }
    Write(text);
    WriteSpaces(spaces);
  }

  // The same for a field text: its whole buffer is copied in one fixed-size move, and the part
  // beyond the text is then covered by the spaces and the items that follow.
  void WriteZoned(const FieldText& text) {
    const std::size_t size = text.size();
    const int spaces = kZoneWidth - static_cast<int>((column_ - 1 + size) % kZoneWidth);
    if (FieldText::kCapacity + kZoneWidth <= kBufferSize - used_ && file_.is_open() &&
        error_.ok()) {
      char* at = buffer_.get() + used_;
      std::memcpy(at, text.data(), FieldText::kCapacity);
      std::memcpy(at + size, kZoneOfSpaces, kZoneWidth);
      used_ += size + static_cast<std::size_t>(spaces);
      column_ += static_cast<int>(size) + spaces;
      return;
    }
    WriteZoned(text.view());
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
  // A text and CR LF, in one move when the buffer has the room.
  void WriteLine(std::string_view text) {
    const std::size_t size = text.size();
    if (size + 2 <= kBufferSize - used_ && file_.is_open() && error_.ok()) {
      char* at = buffer_.get() + used_;
      if (size > 0)
        std::memcpy(at, text.data(), size);
      at[size] = '\r';
      at[size + 1] = '\n';
      used_ += size + 2;
      column_ = 1;
      return;
    }
    Write(text);
    EndLine();
  }

  // For LineText: the free end of the buffer when it has room for `size` characters and the
  // writer takes text, nullptr otherwise; and the taking of `size` characters composed there,
  // as Write would take them.
  char* RoomInPlace(std::size_t size) {
    return size <= kBufferSize - used_ && file_.is_open() && error_.ok() ? buffer_.get() + used_
                                                                         : nullptr;
  }
  void TakeInPlace(std::size_t size) {
    column_ += static_cast<int>(size);
    used_ += size;
  }
  // The same for a whole line that ends with its CR LF.
  void TakeLineInPlace(std::size_t size) {
    column_ = 1;
    used_ += size;
  }

  static constexpr std::size_t kBufferSize = 256 * 1024;

 private:
  // Copies into the buffer; the slow path flushes a full buffer and records errors.
  void Append(const char* data, std::size_t size) {
    if (size == 0)
      return;
    if (size <= kBufferSize - used_ && file_.is_open() && error_.ok()) {
      std::memcpy(buffer_.get() + used_, data, size);
      used_ += size;
      return;
    }
    AppendSlow(data, size);
  }
  void AppendSlow(const char* data, std::size_t size);
  void WriteSpacesSlow(int count);
  void Flush();
  void NotOpen();

  Status OpenedAs(port::Opened opened, const std::string& path, Mode mode, bool truncate);

  port::File file_;
  port::FileIdentity identity_;
  std::string path_;
  std::int64_t lines_ = 0;
  std::int64_t pendingLines_ = 0;  // record lines in the buffer
  std::int64_t bytes_ = 0;
  int column_ = 1;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  Status error_ = Status::Ok();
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
  if (ending == Ending::ZoneAdvance)
    return out.WriteZoned(text);
  if (ending == Ending::EndOfLine)
    return out.WriteLine(text);
  out.Write(text);
  PrintEnding(out, ending);
}
// A number item: a sign position (space, or "-" for a negative value), the decimal digits,
// one space, then the ending.
void PrintItem(TextWriter& out, std::int64_t number, Ending ending);
// Avoids a string literal being taken for a number.
inline void PrintItem(TextWriter& out, const FieldText& text, Ending ending) {
  if (ending == Ending::ZoneAdvance)
    return out.WriteZoned(text);
  PrintItem(out, text.view(), ending);
}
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
// a negative value), the decimal digits, one space. At most kNumberItemSize of them.
inline constexpr std::size_t kNumberItemSize = 22;
inline char* PutNumberItem(std::int64_t number, char* at) {
  *at++ = number < 0 ? '-' : ' ';
  at = PutDecimalDigits(
      number < 0 ? -static_cast<std::uint64_t>(number) : static_cast<std::uint64_t>(number), at);
  *at++ = ' ';
  return at;
}

// A line composed from items and written as one text when it ends, for the record lines
// written millions of times a run. The items and their endings give exactly the characters
// PrintItem would give them one by one, from the writer's column on. The line is composed
// straight in the writer's buffer when that has room for a whole line, and otherwise on the
// side and handed to PrintItem. An item that does not fit any more sends what is composed
// first.
class LineText {
 public:
  explicit LineText(TextWriter& out) : out_(out) { StartAtColumn(out.column()); }
  LineText(const LineText&) = delete;
  LineText& operator=(const LineText&) = delete;

  // A field text and the spaces up to the next zone start.
  void Zoned(const FieldText& text) {
    if (!HasRoom(FieldText::kCapacity + kZoneWidth))
      Send();
    std::memcpy(text_ + size_, text.data(), FieldText::kCapacity);
    size_ += text.size();
    AddZoneSpaces();
  }
  void Zoned(std::string_view text) {
    if (!HasRoom(text.size() + kZoneWidth))
      return Direct(text, Ending::ZoneAdvance);
    CopyShort(text_ + size_, text.data(), text.size());
    size_ += text.size();
    AddZoneSpaces();
  }
  // A text as it stands.
  void Plain(std::string_view text) {
    if (!HasRoom(text.size()))
      return Direct(text, Ending::Nothing);
    CopyShort(text_ + size_, text.data(), text.size());
    size_ += text.size();
  }
  void Plain(const FieldText& text) {
    if (!HasRoom(FieldText::kCapacity))
      Send();
    std::memcpy(text_ + size_, text.data(), FieldText::kCapacity);
    size_ += text.size();
  }
  // The fields named by indices[0..count-1], each with a zone advance.
  template <std::size_t N>
  void ZonedFields(const std::array<FieldText, N>& fields, const int* indices, int count) {
    // Kept in locals: the stores of characters could otherwise change them for the compiler.
    std::size_t size = size_;
    std::ptrdiff_t zoneStart = zoneStart_;
    for (int k = 0; k < count; ++k) {
      if (FieldText::kCapacity + kZoneWidth > kCapacity - size) {
        size_ = size;
        Send();
        size = size_;
        zoneStart = zoneStart_;
      }
      const FieldText& text = fields[static_cast<std::size_t>(indices[k])];
      std::memcpy(text_ + size, text.data(), FieldText::kCapacity);
      size += text.size();
      std::memcpy(text_ + size, kZoneOfSpaces, kZoneWidth);
      size += ZoneRest(size - static_cast<std::size_t>(zoneStart));
      zoneStart = static_cast<std::ptrdiff_t>(size);
    }
    size_ = size;
    zoneStart_ = zoneStart;
  }
  // The fields named by indices[0..count-1] joined by the delimiter, as they stand.
  template <std::size_t N>
  void JoinedFields(const std::array<FieldText, N>& fields, const int* indices, int count,
                    std::string_view delimiter) {
    if (delimiter.size() != 1) {
      for (int k = 0; k < count; ++k) {
        if (k > 0)
          Plain(delimiter);
        Plain(fields[static_cast<std::size_t>(indices[k])]);
      }
      return;
    }
    // One delimiter character, the usual case: stored as it is, in a loop over a local size.
    const char separator = delimiter[0];
    std::size_t size = size_;
    for (int k = 0; k < count; ++k) {
      if (FieldText::kCapacity + 1 > kCapacity - size) {
        size_ = size;
        Send();
        size = size_;
      }
      if (k > 0)
        text_[size++] = separator;
      const FieldText& text = fields[static_cast<std::size_t>(indices[k])];
      std::memcpy(text_ + size, text.data(), FieldText::kCapacity);
      size += text.size();
    }
    size_ = size;
  }
  // A line known to fit, composed with its place kept in registers: Begin gives a cursor at
  // the end of what is composed, Finish takes it back. The caller makes sure first, with
  // MakeRoom, that the items fit.
  class Cursor {
   public:
    // An item put in place by put(at), which writes at most FieldText::kCapacity characters at
    // `at` and returns their end, and the spaces up to the next zone start.
    template <class Put>
    [[gnu::always_inline]] void Zoned(Put put) {
      char* const end = put(at_);
      std::memcpy(end, kZoneOfSpaces, kZoneWidth);
      at_ = end + ZoneRest(static_cast<std::size_t>(end - base_ - zoneStart_));
      zoneStart_ = at_ - base_;
    }
    // The same item as it stands.
    template <class Put>
    [[gnu::always_inline]] void Plain(Put put) {
      at_ = put(at_);
    }
    void Plain(std::string_view text) {
      CopyShort(at_, text.data(), text.size());
      at_ += text.size();
    }
    void Plain(char c) { *at_++ = c; }

   private:
    friend class LineText;
    Cursor(char* base, char* at, std::ptrdiff_t zoneStart)
        : base_(base), at_(at), zoneStart_(zoneStart) {}
    char* base_;
    char* at_;
    std::ptrdiff_t zoneStart_;
  };
  // Whether `size` more characters fit, after sending what is composed when they would not.
  bool MakeRoom(std::size_t size) {
    if (!HasRoom(size))
      Send();
    return HasRoom(size);
  }
  Cursor Begin() { return Cursor(text_, text_ + size_, zoneStart_); }
  void Finish(const Cursor& cursor) {
    size_ = static_cast<std::size_t>(cursor.at_ - text_);
    zoneStart_ = cursor.zoneStart_;
  }

  // A number item with a zone advance: sign position, digits, one space, then the spaces.
  void ZonedNumber(std::int64_t number) {
    if (!HasRoom(kNumberItemSize + kZoneWidth))
      Send();
    size_ = static_cast<std::size_t>(PutNumberItem(number, text_ + size_) - text_);
    AddZoneSpaces();
  }
  // The composed text and CR LF.
  void End() {
    if (inPlace_ == nullptr)
      return EndAside();
    text_[size_] = '\r';  // the room taken for the line holds its CR LF
    text_[size_ + 1] = '\n';
    out_.TakeLineInPlace(size_ + 2);
    StartAtColumn(1);
  }

 private:
  static constexpr std::size_t kCapacity = 1024;

  bool HasRoom(std::size_t size) const { return size <= kCapacity - size_; }
  void StartAtColumn(int column) {
    size_ = 0;
    // Room for the line and its CR LF.
    inPlace_ = out_.RoomInPlace(kCapacity + 2);
    text_ = inPlace_ != nullptr ? inPlace_ : aside_;
    zoneStart_ = column == 1 ? 0 : -static_cast<std::ptrdiff_t>((column - 1) % kZoneWidth);
  }
  // The spaces after the characters of the current zone, from a table for the short items.
  void AddZoneSpaces() {
    const auto inZone = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(size_) - zoneStart_);
    std::memcpy(text_ + size_, kZoneOfSpaces, kZoneWidth);
    size_ += ZoneRest(inZone);
    zoneStart_ = static_cast<std::ptrdiff_t>(size_);
  }
  static std::size_t ZoneRest(std::size_t inZone) {
    return inZone < kZoneRests.size() ? kZoneRests[inZone] : kZoneWidth - inZone % kZoneWidth;
  }
  // The spaces from n characters of zones to the next zone start (1 to 14).
  static constexpr std::array<std::uint8_t, 64> kZoneRests = [] {
    std::array<std::uint8_t, 64> rests{};
    for (std::size_t n = 0; n < rests.size(); ++n)
      rests[n] = static_cast<std::uint8_t>(kZoneWidth - n % kZoneWidth);
    return rests;
  }();
  void EndAside();
  // Writes the composed text and goes on from the writer's column.
  void Send();
  void Direct(std::string_view text, Ending ending);

  TextWriter& out_;
  std::size_t size_ = 0;
  // Where the zone of the next character starts in text_: at or before 0 for the writer's
  // column when the line began, at the end of the last zoned item after it.
  std::ptrdiff_t zoneStart_ = 0;
  // Where the line is composed: the writer's buffer (inPlace_) or aside_.
  char* inPlace_ = nullptr;
  char* text_ = nullptr;
  char aside_[kCapacity];
};

// The system call that every TextWriter writes with (write on POSIX, WriteFile on Windows; -1
// with errno on failure). Tests put in one that fails (a full disk, say) to show how the
// commands report it; nullptr restores port::NativeWrite.
using WriteFunction = port::NativeSize (*)(port::NativeHandle fd, const void* data,
                                           std::size_t count);
void SetWriteForTesting(WriteFunction write);

}  // namespace varnex
