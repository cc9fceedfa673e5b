/*
 * Cuts a fuzz input into options, checks the shape of reports, and plants one failing read or
 * write in a run. An InjectedFault puts a hook into the port's systemCalls table and starts a
 * process-wide countdown that the hooks share. Its destructor puts the real calls back, so it must
 * outlive the work it disturbs.
 */
#include "fuzz_target.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "core/input_reader.h"
#include "core/text_writer.h"
#include "port/file.h"
#include "port/system_calls.h"

namespace varnex::fuzz {
namespace {

// The state of the one living InjectedFault; the hooks are plain functions, called by the
// workers of a run too, so that the Nth call fails whichever thread makes it.
std::atomic<int> callsLeft{0};
std::atomic<bool> faultFired{false};

bool CallFails() {
  int left = callsLeft.load();
  // A failed exchange reloads left, so racing threads each take a different number. The countdown
  // stops at 0 and never goes negative.
  while (left > 0 && !callsLeft.compare_exchange_weak(left, left - 1)) {
  }
  // left is the value before this call's decrement: from 3, the calls see 3, 2 and 1, and the
  // third fails. Later ones see 0 and pass.
  if (left != 1)
    return false;
  faultFired = true;
  return true;
}

varnex::port::NativeSize FailingPread(varnex::port::NativeHandle fd, void* buffer,
                                      std::size_t count, varnex::port::NativeOffset offset) {
  if (CallFails()) {
    errno = EIO;
    return -1;
  }
  return varnex::port::NativePread(fd, buffer, count, offset);
}

varnex::port::NativeSize FailingWrite(varnex::port::NativeHandle fd, const void* data,
                                      std::size_t count) {
  if (CallFails()) {
    errno = ENOSPC;
    return -1;
  }
  return varnex::port::NativeWrite(fd, data, count);
}

}  // namespace

std::string FuzzInput::TakeText(std::size_t maxLength) {
  // The length byte is consumed first, so the clamp below counts only the bytes after it. With
  // maxLength 9, a byte of 25 asks for 25 % 10 = 5.
  const std::size_t wanted = TakeByte() % (maxLength + 1);
  const std::size_t length = std::min(wanted, size_ - used_);
  std::string text(reinterpret_cast<const char*>(data_) + used_, length);
  used_ += length;
  return text;
}

void WriteInputFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a late write failure reaches the stream state before the check.
  out.close();
  FuzzCheck(static_cast<bool>(out), "the input file is written");
}

std::int64_t LineCount(std::string_view text) {
  std::int64_t lines = 0;
  for (std::size_t at = text.find("\r\n"); at != std::string_view::npos;
       at = text.find("\r\n", at + 2))
    ++lines;
  return lines;
}

std::int64_t JsonLinesCount(std::string_view text) {
  std::int64_t lines = 0;
  for (std::size_t start = 0; start < text.size(); ++lines) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos)
      return -1;
    const std::string_view line = text.substr(start, end - start);
    // accept goes first because parse throws on malformed text. CR needs its own test, since JSON
    // takes it for white space; an empty line fails accept.
    if (line.find('\r') != std::string_view::npos || !nlohmann::json::accept(line) ||
        !nlohmann::json::parse(line).is_object())
      return -1;
    start = end + 1;
  }
  return lines;
}

void FuzzCheck(bool holds, const char* promise) {
  if (holds)
    return;
  std::fprintf(stderr, "fuzz check failed: %s\n", promise);
  std::abort();
}

}  // namespace varnex::fuzz

namespace varnex::fuzz {

InjectedFault InjectedFault::FromByte(std::uint8_t choice) {
  // Half the inputs run without a fault; the others fail one of the first 32 calls.
  if (choice < 128)
    return InjectedFault(Kind::None, 0);
  // For example, 200 is 128 + 64 + 8: a write fault on call 9.
  return InjectedFault((choice & 64) != 0 ? Kind::Write : Kind::Read, 1 + (choice & 31));
}

InjectedFault::InjectedFault(Kind kind, int callNumber) : kind_(kind) {
  callsLeft = kind == Kind::None ? 0 : callNumber;
  faultFired = false;
  varnex::port::systemCalls.pread =
      kind == Kind::Read ? &FailingPread : varnex::port::kSystemCalls.pread;
  varnex::port::systemCalls.write =
      kind == Kind::Write ? &FailingWrite : varnex::port::kSystemCalls.write;
}

InjectedFault::~InjectedFault() {
  varnex::port::systemCalls.pread = varnex::port::kSystemCalls.pread;
  varnex::port::systemCalls.write = varnex::port::kSystemCalls.write;
  callsLeft = 0;
}

bool InjectedFault::fired() const {
  return kind_ != Kind::None && faultFired;
}

}  // namespace varnex::fuzz
