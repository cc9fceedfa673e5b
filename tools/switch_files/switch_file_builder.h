// Builders of synthetic switch files for the tests, the samples and the benchmark: detail-
// billing files with or without the 928-byte prefix, and TAXIL files. They stream block by
// block into a sink, so files of several GiB cost no memory. The layout they write is the one
// described in docs/formats.md, from their own reading of it: they use nothing of the program,
// so what the tests build is no echo of the code they test.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace varnex::switch_files {

// The bytes spelled by a hex text (two digits a byte; any digit case).
std::string BytesOfHex(std::string_view hex);

// Where built bytes go: a string in memory or a file.
using ByteSink = std::function<void(const char* data, std::size_t size)>;

struct LabelSpec {
  std::string typeCode = "C6C4";   // "E3E7" for TAXIL
  std::string year = "05";         // two BCD digits (label byte 5)
  std::string dayOfYear = "0123";  // four BCD digits (bytes 6-7)
  std::string time = "093015";     // six BCD digits (bytes 8-10)
  int disk = 1;                    // low nibble of byte 18
  // The 32 label bytes, with block 0's sequence number (six digits) in bytes 2-4.
  std::string Bytes(std::string_view sequence) const;
};

struct PrefixSpec {
  std::string volume = "VOL001";         // ASCII, written as EBCDIC, 6 characters
  std::string idfic = "FDTIL.0001.DAT";  // ASCII, written as EBCDIC, 17 characters
  std::string Bytes() const;             // 928 bytes
};

// One call record as its hex fields, in record order. Defaults give an ordinary call.
struct CallRecordSpec {
  std::string functionType = "11";
  std::string entityType = "02";
  std::string callingCategory = "0A";
  std::string dayOfYear = "0123";
  std::string time = "093005";
  std::string callingNumber = "2345678FFF";
  std::string incomingTrunk = "1234FFFFFF";
  std::string dialledDigits = "0442345678FFFFFFFF";
  std::string trafficType = "01";
  std::string serviceType = "02";
  std::string bearerCapacity = "03";
  std::string duration = "0078";
  std::string units = "000003";
  std::string outgoingTrunk = "0012";
  std::string accessCount = "00";
  std::string reserved = "00";
  std::string operatorId = "0102";
  std::string operatorClass = "05";

  std::string Hex() const;  // 84 hex digits
  std::string Bytes() const;
  // The record that ends the data: eighteen zero dialled digits.
  static CallRecordSpec EndOfData();
};

struct DetailFileSpec {
  bool withPrefix = true;
  PrefixSpec prefix;
  LabelSpec label;
  std::uint32_t firstSequence = 1;
  // Six-digit sequence number of block k; empty: firstSequence + k, modulo 1000000.
  std::function<std::string(std::int64_t block)> sequenceOf;
  // The byte that fills the record places after the last record of the last block; 0xFF makes
  // filler records that are not end-of-data records.
  std::uint8_t paddingByte = 0xFF;
  // The value of the 4 bytes between blocks (files with the prefix).
  std::uint8_t gapByte = 0xEE;
  // When more than the records fill: whole blocks of padding records up to this many blocks.
  std::int64_t minimumBlocks = 0;
};

// Where block k, and record r of block k, start in a detail file with or without the prefix.
std::int64_t DetailBlockOffset(bool withPrefix, std::int64_t block);
std::int64_t DetailRecordOffset(bool withPrefix, std::int64_t block, int record);
// `file` with `length` bytes from `offset` on set to `fill`: a bad sector as a copy of the file
// holds it, zeros (or FF, as some tools write). The file keeps its length.
std::string WithBlankBytes(std::string file, std::int64_t offset, std::int64_t length,
                           std::uint8_t fill = 0x00);

// A detail file of the given records, in memory.
std::string BuildDetailFile(const DetailFileSpec& spec, const std::vector<CallRecordSpec>& records);
// A detail file of `recordTotal` records made by `makeRecord` (42 bytes each), into a sink.
void StreamDetailFile(
    const DetailFileSpec& spec, std::int64_t recordTotal,
    const std::function<void(std::int64_t index, std::uint8_t* record)>& makeRecord,
    const ByteSink& sink);

struct TaxilRecordSpec {
  std::string functionType = "11";
  std::string entityType = "02";
  std::string dayOfYear = "0064";
  std::string time = "093015";
  std::string circuit = "1234FFFFFF";
  std::string counter1 = "000102";
  std::string counter2 = "00000A";
  std::string counter3 = "000000";
  std::string counter4 = "0186A0";
  std::string extraA = "07D5";
  std::string extraB = "0071";
  std::string Hex() const;  // 64 hex digits; the unread bytes are 00
  std::string Bytes() const;
};

struct TaxilFileSpec {
  PrefixSpec prefix;
  LabelSpec label{"E3E7", "05", "0064", "090730", 1};
  bool endMarker = true;
  std::uint8_t gapByte = 0xEE;
};

// The 32 bytes of the end marker: 0x40 throughout.
std::string TaxilEndMarker();
std::string BuildTaxilFile(const TaxilFileSpec& spec, const std::vector<TaxilRecordSpec>& records);
// TAXIL records given as raw 32-byte strings (for damaged or partial records).
std::string BuildTaxilFileOfBytes(const TaxilFileSpec& spec,
                                  const std::vector<std::string>& records);
void StreamTaxilFile(
    const TaxilFileSpec& spec, std::int64_t recordTotal,
    const std::function<void(std::int64_t index, std::uint8_t* record)>& makeRecord,
    const ByteSink& sink);

// A sink that writes into a file opened for output; throws when it cannot.
class FileSink {
 public:
  explicit FileSink(const std::string& path);
  ~FileSink();
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;
  ByteSink sink();
  void Close();

 private:
  std::FILE* file_ = nullptr;
  std::string path_;
};

}  // namespace varnex::switch_files
