/*
 * Compares files by the identity the system reports, so links and other spellings of one file are
 * recognised; for standard output this is possible only once it is open.
 */
#include "core/same_file.h"

#include "core/text_writer.h"
#include "port/file.h"

namespace varnex {

bool IsSameFile(const std::string& first, const std::string& second) {
  if (first.empty() || second.empty())
    return false;
  port::FileInfo a;
  port::FileInfo b;
  // A path that cannot be described, such as an output not yet made, counts as a different file.
  if (port::DescribePath(first, a) != 0 || port::DescribePath(second, b) != 0)
    return false;
  return a.identity == b.identity;
}

Status OpenStandardOutputApart(TextWriter& out, const std::string& inputPath,
                               const std::string& refused) {
  if (Status opened = out.OpenStandardOutput(kStandardOutputName); !opened.ok())
    return opened;
  port::FileInfo input;
  if (port::DescribePath(inputPath, input) == 0 && input.identity == out.identity()) {
    (void)out.Close();
    return Status::Failure(Status::Kind::OutputIsInput, refused);
  }
  return Status::Ok();
}

}  // namespace varnex
