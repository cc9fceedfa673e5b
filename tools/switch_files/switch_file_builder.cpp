/*
 * Builds synthetic switch files in memory or on disk, as a stream of bytes handed to a ByteSink.
 * The spec types turn hex-digit fields into fixed-size records, labels and prefixes; BlockLayout
 * packs the records into blocks and numbers them. The two Stream functions ask a callback for one
 * record at a time, so no more than one block of payload is held, and the Build functions run them
 * into a string. The offset functions repeat the layout's arithmetic, so a change to one must be
 * made in the other. FileSink must be closed explicitly for its last write errors to be seen.
 */
#include "switch_files/switch_file_builder.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace varnex::switch_files {
namespace {

constexpr int kBlockSize = 2048;
constexpr int kBlockHeaderSize = 32;
constexpr int kPayloadSize = kBlockSize - kBlockHeaderSize;  // 48 x 42 = 63 x 32 = 2016
constexpr int kPrefixSize = 928;
constexpr int kCallSize = 42;
constexpr int kGapSize = 4;  // between the blocks of a file with the prefix

int HexValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  throw std::invalid_argument(std::string("not a hex digit: ") + c);
}

// EBCDIC letters lie in three separate runs, hence three offsets: 'A' 65 + 128 = 0xC1, 'J' 74 +
// 135 = 0xD1, 'S' 83 + 143 = 0xE2. Lower-case letters have no case here and become spaces.
char EbcdicOf(char c) {
  if (c >= 'A' && c <= 'I')
    return static_cast<char>(c + 128);
  if (c >= 'J' && c <= 'R')
    return static_cast<char>(c + 135);
  if (c >= 'S' && c <= 'Z')
    return static_cast<char>(c + 143);
  if (c >= '0' && c <= '9')
    return static_cast<char>(c + 192);
  if (c == '-')
    return 0x60;
  if (c == '.')
    return 0x05;
  if (c == '&')
    return 0x50;
  return 0x40;  // EBCDIC space
}

// The remainder keeps the text at six digits, three bytes once packed: 1000000 wraps to 000000
// instead of lengthening the header.
std::string SixDigits(std::int64_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%06lld", static_cast<long long>(value % 1000000));
  return text;
}

// Lays fixed-size records into 2048-byte blocks behind an optional prefix: the label heads
// block 0, a header with the sequence number heads every later block, and with the prefix 4 gap
// bytes lie between blocks.
class BlockLayout {
 public:
  BlockLayout(const ByteSink& sink, bool withPrefix, std::string prefix, std::string label,
              std::function<std::string(std::int64_t)> sequenceOf, std::string typeCode,
              int recordSize, std::uint8_t gapByte)
      : sink_(sink),
        withPrefix_(withPrefix),
        label_(std::move(label)),
        sequenceOf_(std::move(sequenceOf)),
        typeCode_(std::move(typeCode)),
        recordSize_(recordSize),
        gapByte_(gapByte) {
    if (withPrefix_)
      sink_(prefix.data(), prefix.size());
    payload_.reserve(kPayloadSize);
  }

  void Add(const char* record) {
    payload_.append(record, static_cast<std::size_t>(recordSize_));
    // Equality is enough only because both record sizes, 42 and 32, divide 2016 exactly; with
    // another size the payload could step over the limit and never be emitted here.
    if (payload_.size() == kPayloadSize)
      EmitBlock();
  }

  // Fills the open block with `padding` and emits it; then whole padding blocks until
  // `minimumBlocks` are written.
  void Finish(std::uint8_t padding, std::int64_t minimumBlocks) {
    // A payload emptied by the last Add needs no padding: 96 calls make exactly two blocks. With
    // no records and a minimum of 0, no block and so no label is written.
    if (!payload_.empty()) {
      payload_.append(kPayloadSize - payload_.size(), static_cast<char>(padding));
      EmitBlock();
    }
    while (blocks_ < minimumBlocks) {
      payload_.assign(kPayloadSize, static_cast<char>(padding));
      EmitBlock();
    }
  }

  std::int64_t blocks() const { return blocks_; }

 private:
  void EmitBlock() {
    // The gap goes out before a block, not after it, so the file doesn't end in one.
    if (withPrefix_ && blocks_ > 0) {
      const std::string gap(kGapSize, static_cast<char>(gapByte_));
      sink_(gap.data(), gap.size());
    }
    std::string header;
    if (blocks_ == 0) {
      header = label_;
    } else {
      // blocks_ still counts the blocks already written, so the second block asks for sequence 1.
      // Type code and sequence together must have an even number of hex digits or BytesOfHex
      // throws.
      header = BytesOfHex(typeCode_ + sequenceOf_(blocks_));
      header.resize(kBlockHeaderSize, '\0');
    }
    sink_(header.data(), header.size());
    sink_(payload_.data(), payload_.size());
    payload_.clear();
    ++blocks_;
  }

  // Held by reference: the caller's sink must outlive the layout.
  const ByteSink& sink_;
  bool withPrefix_;
  std::string label_;
  std::function<std::string(std::int64_t)> sequenceOf_;
  std::string typeCode_;
  int recordSize_;
  std::uint8_t gapByte_;
  std::string payload_;
  std::int64_t blocks_ = 0;
};

std::function<std::string(std::int64_t)> SequenceFunction(const DetailFileSpec& spec) {
  if (spec.sequenceOf)
    return spec.sequenceOf;
  // Copied out of the spec so that the returned function doesn't depend on the spec's lifetime.
  const std::uint32_t first = spec.firstSequence;
  return [first](std::int64_t block) { return SixDigits(first + block); };
}

ByteSink StringSink(std::string& out) {
  return [&out](const char* data, std::size_t size) { out.append(data, size); };
}

}  // namespace

std::string BytesOfHex(std::string_view hex) {
  if (hex.size() % 2 != 0)
    throw std::invalid_argument("odd number of hex digits");
  std::string bytes(hex.size() / 2, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<char>(HexValue(hex[2 * i]) * 16 + HexValue(hex[2 * i + 1]));
  }
  return bytes;
}

std::string LabelSpec::Bytes(std::string_view sequence) const {
  std::string hex = typeCode + std::string(sequence) + year + dayOfYear + time;
  // Filling to 36 digits puts the next pair at byte 18 whatever the fields before it add up to.
  hex.resize(36, '0');  // bytes 11-17 not used
  hex.push_back('0');   // byte 18: the disk number in its low nibble
  // Only the low four bits count: disk 17 is written as 1.
  hex.push_back("0123456789ABCDEF"[disk & 15]);
  hex.resize(64, '0');
  return BytesOfHex(hex);
}

std::string PrefixSpec::Bytes() const {
  std::string bytes(kPrefixSize, '\0');
  // Both names have fixed widths: a longer one is cut, a shorter one is filled with EBCDIC spaces.
  for (std::size_t i = 0; i < 6; ++i)
    bytes[600 + i] = EbcdicOf(i < volume.size() ? volume[i] : ' ');
  for (std::size_t i = 0; i < 17; ++i)
    bytes[682 + i] = EbcdicOf(i < idfic.size() ? idfic[i] : ' ');
  return bytes;
}

// The order of the fields is the order of the bytes, and only the total length is checked, so each
// field must keep its width or the ones behind it shift.
std::string CallRecordSpec::Hex() const {
  std::string hex = functionType + entityType + callingCategory + dayOfYear + time + callingNumber +
                    incomingTrunk + dialledDigits + trafficType + serviceType + bearerCapacity +
                    duration + units + outgoingTrunk + accessCount + reserved + operatorId +
                    operatorClass;
  if (hex.size() != 84)
    throw std::invalid_argument("a call record needs 84 hex digits");
  return hex;
}

std::string CallRecordSpec::Bytes() const {
  return BytesOfHex(Hex());
}

CallRecordSpec CallRecordSpec::EndOfData() {
  CallRecordSpec record;
  record.dialledDigits = std::string(18, '0');
  return record;
}

// The record buffer is reused and not cleared, so makeRecord must fill all 42 bytes on every call.
void StreamDetailFile(const DetailFileSpec& spec, std::int64_t recordTotal,
                      const std::function<void(std::int64_t, std::uint8_t*)>& makeRecord,
                      const ByteSink& sink) {
  const auto sequenceOf = SequenceFunction(spec);
  BlockLayout layout(sink, spec.withPrefix, spec.prefix.Bytes(), spec.label.Bytes(sequenceOf(0)),
                     sequenceOf, spec.label.typeCode, 42, spec.gapByte);
  std::uint8_t record[42];
  for (std::int64_t i = 0; i < recordTotal; ++i) {
    makeRecord(i, record);
    layout.Add(reinterpret_cast<const char*>(record));
  }
  layout.Finish(spec.paddingByte, spec.minimumBlocks);
}

// Offset of the block's header, past the gap before it: with the prefix, block 2 starts at 928 + 2
// * 2052 = 5032, without it at 4096.
std::int64_t DetailBlockOffset(bool withPrefix, std::int64_t block) {
  return withPrefix ? kPrefixSize + block * (kBlockSize + kGapSize) : block * kBlockSize;
}

// With the prefix, record 2 of block 1 is at 2980 + 32 + 84 = 3096. Records count from 0 to 47
// within a block.
std::int64_t DetailRecordOffset(bool withPrefix, std::int64_t block, int record) {
  return DetailBlockOffset(withPrefix, block) + kBlockHeaderSize + kCallSize * record;
}

// Overwrites in place of inserting, so the file keeps its length and later offsets still hold. A
// range ending exactly at the end of the file is accepted.
std::string WithBlankBytes(std::string file, std::int64_t offset, std::int64_t length,
                           std::uint8_t fill) {
  if (offset < 0 || length < 0 || offset + length > static_cast<std::int64_t>(file.size()))
    throw std::out_of_range("blank bytes outside the file");
  file.replace(static_cast<std::size_t>(offset), static_cast<std::size_t>(length),
               static_cast<std::size_t>(length), static_cast<char>(fill));
  return file;
}

std::string BuildDetailFile(const DetailFileSpec& spec,
                            const std::vector<CallRecordSpec>& records) {
  std::vector<std::string> bytes;
  bytes.reserve(records.size());
  // Converting first means a record of the wrong length throws before any output is built.
  for (const CallRecordSpec& record : records)
    bytes.push_back(record.Bytes());
  std::string out;
  StreamDetailFile(
      spec, static_cast<std::int64_t>(bytes.size()),
      [&bytes](std::int64_t i, std::uint8_t* record) {
        std::memcpy(record, bytes[static_cast<std::size_t>(i)].data(), 42);
      },
      StringSink(out));
  return out;
}

std::string TaxilRecordSpec::Hex() const {
  // A zero byte precedes each of the four counters.
  std::string hex = functionType + entityType + dayOfYear + time + circuit + "00" + counter1 +
                    "00" + counter2 + "00" + counter3 + "00" + counter4 + extraA + extraB;
  if (hex.size() != 64)
    throw std::invalid_argument("a TAXIL record needs 64 hex digits");
  return hex;
}

std::string TaxilRecordSpec::Bytes() const {
  return BytesOfHex(Hex());
}

std::string TaxilEndMarker() {
  return std::string(32, '\x40');
}

void StreamTaxilFile(const TaxilFileSpec& spec, std::int64_t recordTotal,
                     const std::function<void(std::int64_t, std::uint8_t*)>& makeRecord,
                     const ByteSink& sink) {
  const auto sequenceOf = [](std::int64_t block) { return SixDigits(1 + block); };
  BlockLayout layout(sink, true, spec.prefix.Bytes(), spec.label.Bytes(sequenceOf(0)), sequenceOf,
                     spec.label.typeCode, 32, spec.gapByte);
  std::uint8_t record[32];
  for (std::int64_t i = 0; i < recordTotal; ++i) {
    makeRecord(i, record);
    layout.Add(reinterpret_cast<const char*>(record));
  }
  // The marker takes a record's place: after 63 records, which fill block 0, it opens block 1 and
  // zero bytes fill the rest. Add copies the bytes before the temporary string is gone.
  if (spec.endMarker)
    layout.Add(TaxilEndMarker().data());
  layout.Finish(0x00, 0);
}

std::string BuildTaxilFileOfBytes(const TaxilFileSpec& spec,
                                  const std::vector<std::string>& records) {
  std::string out;
  StreamTaxilFile(
      spec, static_cast<std::int64_t>(records.size()),
      [&records](std::int64_t i, std::uint8_t* record) {
        const std::string& bytes = records[static_cast<std::size_t>(i)];
        // Checked before the copy, which would otherwise read past the end of a shorter string.
        if (bytes.size() != 32)
          throw std::invalid_argument("a TAXIL record is 32 bytes");
        std::memcpy(record, bytes.data(), 32);
      },
      StringSink(out));
  return out;
}

std::string BuildTaxilFile(const TaxilFileSpec& spec, const std::vector<TaxilRecordSpec>& records) {
  std::vector<std::string> bytes;
  bytes.reserve(records.size());
  for (const TaxilRecordSpec& record : records)
    bytes.push_back(record.Bytes());
  return BuildTaxilFileOfBytes(spec, bytes);
}

FileSink::FileSink(const std::string& path) : path_(path) {
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr)
    throw std::runtime_error("cannot create " + path);
}

FileSink::~FileSink() {
  if (file_ != nullptr)
    std::fclose(file_);
}

// The returned function holds a pointer to this object, so it must not be used after the FileSink
// is closed or destroyed.
ByteSink FileSink::sink() {
  return [this](const char* data, std::size_t size) {
    if (std::fwrite(data, 1, size, file_) != size)
      throw std::runtime_error("cannot write " + path_);
  };
}

// fclose writes out buffered bytes, so a full disk may show only here; the destructor ignores that
// result. The pointer is cleared even on failure, so the destructor doesn't close the file twice,
// and a second Close does nothing.
void FileSink::Close() {
  if (file_ != nullptr && std::fclose(file_) != 0) {
    file_ = nullptr;
    throw std::runtime_error("cannot close " + path_);
  }
  file_ = nullptr;
}

}  // namespace varnex::switch_files
