// The fuzz targets' common ground. Built for libFuzzer, each target file is a program whose
// entry is LLVMFuzzerTestOneInput; built into the replay test (VARNEX_FUZZ_REPLAY), each
// entry keeps a name of its own so that one test program runs every target on its corpus.
//
// A target takes its options from the first bytes of the input (FuzzInput) and hands the rest
// to the core as a switch file, in a folder of its own that it removes before it returns.
// A broken promise of the core ends the target with FuzzCheck's abort, which libFuzzer and
// the replay test both report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#ifdef VARNEX_FUZZ_REPLAY
#define VARNEX_FUZZ_TARGET(name) int name(const std::uint8_t* data, std::size_t size)
#else
#define VARNEX_FUZZ_TARGET(name) \
  extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
#endif

// The replay names of the targets.
int FuzzLabel(const std::uint8_t* data, std::size_t size);
int FuzzCallRecord(const std::uint8_t* data, std::size_t size);
int FuzzTaxilBody(const std::uint8_t* data, std::size_t size);
int FuzzExtraction(const std::uint8_t* data, std::size_t size);
int FuzzTaxilReport(const std::uint8_t* data, std::size_t size);

namespace varnex::fuzz {

// The input of one run, taken from its front: option bytes and short texts, then the rest.
// Past the end every byte reads 0 and every text is empty.
class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::uint8_t TakeByte() { return used_ < size_ ? data_[used_++] : 0; }
  // A text of up to `maxLength` bytes, its length given by the byte before it.
  std::string TakeText(std::size_t maxLength);
  // Everything not taken yet.
  std::string_view Rest() const {
    return {reinterpret_cast<const char*>(data_) + used_, size_ - used_};
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t used_ = 0;
};

// Writes `bytes` into the file `path` (created or emptied); aborts when it cannot, since the
// target then tests nothing.
void WriteInputFile(const std::string& path, std::string_view bytes);

// The number of CR LF line ends in `text`.
std::int64_t LineCount(std::string_view text);
// The lines of a JSON Lines text, each ended by LF alone; -1 unless every line is a JSON object.
std::int64_t JsonLinesCount(std::string_view text);

// Aborts with the broken promise on standard error when `holds` is false.
void FuzzCheck(bool holds, const char* promise);

// Makes one system call of the core's reader or writer fail while it lives, as a damaged disk
// (EIO on a read) or a full one (ENOSPC on a write) would: call number `callNumber` (1-based)
// of the kind chosen. Only one lives at a time.
class InjectedFault {
 public:
  enum class Kind { None, Read, Write };
  // From one input byte: no fault, or a read or write fault on one of the first calls.
  static InjectedFault FromByte(std::uint8_t choice);
  InjectedFault(Kind kind, int callNumber);
  ~InjectedFault();
  InjectedFault(const InjectedFault&) = delete;
  InjectedFault& operator=(const InjectedFault&) = delete;

  Kind kind() const { return kind_; }
  // Whether the failing call was made.
  bool fired() const;

 private:
  Kind kind_;
};

}  // namespace varnex::fuzz
