// The standard output and standard error of varnex-cli, and what became of standard output.
//
// Every line of the program goes through these two streams, each written with the system's own
// write as a line is flushed, so that a write that fails is seen at the line that met it, with
// its reason. The records of `--single -` and of a REPORT `-` go to standard output through the
// run's own writer (core/text_writer.h), not through them.
//
// - A standard output whose reader went away (EPIPE, `varnex-cli ... | head`) ends the command
//   as SIGPIPE ends a program that does not ignore it, but after the clean-up: the write asks the
//   run to stop (core/stop_request.h, kBrokenPipeSignal), the run stops at its next record with
//   its files closed and its manifest "not completed", no further line is printed anywhere, and
//   the program exits with 128 + SIGPIPE (141). The run's writer does the same for the records.
// - A standard output that fails otherwise (closed: EBADF; a full disk: ENOSPC) does not stop
//   the run: at the end the program says so in one line on standard error, "varnex-cli: standard
//   output: <reason>", and exits with 1, as coreutils' close_stdout does.
#pragma once

#include <array>
#include <ostream>
#include <streambuf>

namespace varnex::cli {

// A stream buffer over one of the standard descriptors: what is put is held in a buffer of its
// own until the stream is flushed or the buffer is full, then written. It never allocates, so
// the line of a command that ran out of memory still gets out. The first write that fails is
// kept (its errno); nothing is written after it.
class DescriptorBuffer : public std::streambuf {
 public:
  explicit DescriptorBuffer(int descriptor);
  ~DescriptorBuffer() override { sync(); }
  DescriptorBuffer(const DescriptorBuffer&) = delete;
  DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;

  // 0, or the errno of the first write that failed.
  int error() const { return error_; }

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  int descriptor_;
  std::array<char, 4096> held_;
  int error_ = 0;
};

class StandardStreams {
 public:
  // Fills a closed standard descriptor (0, 1 or 2) with /dev/null, open for reading only, before
  // anything else is opened: no file the run opens then takes its number (a message line would
  // be written into it), and every write to a closed standard output fails as before, EBADF.
  StandardStreams();
  StandardStreams(const StandardStreams&) = delete;
  StandardStreams& operator=(const StandardStreams&) = delete;

  std::ostream& out() { return out_; }
  std::ostream& err() { return err_; }

  // The exit status of a command that ended with `status`, once standard output is flushed and
  // closed: 141 when its reader went away, 1 (after the line on standard error) when it failed
  // otherwise, else `status`. A status of an interrupt (above 128) stays as it is.
  int Close(int status);

 private:
  DescriptorBuffer outBuffer_;
  DescriptorBuffer errBuffer_;
  std::ostream out_;
  std::ostream err_;
};

}  // namespace varnex::cli
