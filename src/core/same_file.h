// Whether two files are one, by file identity (device and inode), not by the spelling of a path.
#pragma once

#include <string>

#include "core/status.h"

namespace varnex {

class TextWriter;

// True when both paths name existing files and they are one file.
bool IsSameFile(const std::string& first, const std::string& second);

// Opens the process's standard output in `out`, named kStandardOutputName. It must not be the
// file `inputPath`, as a redirection of the shell can make it (>> file): then `out` is closed
// again and the failure is OutputIsInput, naming `refused`.
Status OpenStandardOutputApart(TextWriter& out, const std::string& inputPath,
                               const std::string& refused);

}  // namespace varnex
