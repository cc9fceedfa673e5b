#include "cli/standard_streams.h"

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cerrno>

#include "cli/exit_status.h"
#include "core/stop_request.h"
#include "port/file.h"

namespace varnex::cli {
namespace {

constexpr int kStandardOutput = 1;
constexpr int kStandardError = 2;

// The system's write and close of a descriptor (-1 with errno on failure).
long long WriteDescriptor(int descriptor, const char* data, std::size_t size) {
#ifdef _WIN32
  return ::_write(descriptor, data, static_cast<unsigned>(size));
#else
  return ::write(descriptor, data, size);
#endif
}

int CloseDescriptor(int descriptor) {
#ifdef _WIN32
  return ::_close(descriptor);
#else
  return ::close(descriptor);
#endif
}

}  // namespace

DescriptorBuffer::DescriptorBuffer(int descriptor) : descriptor_(descriptor) {
  setp(held_.data(), held_.data() + held_.size());
}

DescriptorBuffer::int_type DescriptorBuffer::overflow(int_type c) {
  if (sync() != 0)
    return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof()))
    sputc(traits_type::to_char_type(c));
  return traits_type::not_eof(c);
}

int DescriptorBuffer::sync() {
  const char* next = pbase();
  while (next < pptr() && error_ == 0) {
    const long long written =
        WriteDescriptor(descriptor_, next, static_cast<std::size_t>(pptr() - next));
    if (written >= 0) {
      next += written;
    } else if (errno != EINTR) {
      error_ = errno;
      // The reader of standard output went away: the command stops as SIGPIPE would stop it,
      // unless another stop came first.
      if (descriptor_ == kStandardOutput && error_ == EPIPE && !StopRequested())
        RequestStop(kBrokenPipeSignal);
    }
  }
  setp(held_.data(), held_.data() + held_.size());
  return error_ == 0 ? 0 : -1;
}

StandardStreams::StandardStreams()
    : outBuffer_(kStandardOutput),
      errBuffer_(kStandardError),
      out_(&outBuffer_),
      err_(&errBuffer_) {
#ifndef _WIN32
  for (int descriptor = 0; descriptor <= kStandardError; ++descriptor) {
    // The lowest free number is the one that is closed: the descriptors below it are open.
    if (::fcntl(descriptor, F_GETFD) == -1 && errno == EBADF)
      (void)::open("/dev/null", O_RDONLY);
  }
#endif
}

int StandardStreams::Close(int status) {
  out_.flush();
  int error = outBuffer_.error();
  if (error == 0 && CloseDescriptor(kStandardOutput) != 0)
    error = errno;  // a late write error of some file systems
  if (status > SignalExitStatus(0))
    return status;
  if (error == EPIPE || StopSignal() == kBrokenPipeSignal)
    return SignalExitStatus(kBrokenPipeSignal);
  if (error != 0) {
    err_ << "varnex-cli: standard output: " << port::ErrorText(error) << "\n" << std::flush;
    return kExitFailed;
  }
  return status;
}

}  // namespace varnex::cli
