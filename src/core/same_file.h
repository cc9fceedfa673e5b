// Whether two paths name the same file, by file identity (device and inode), not by spelling.
#pragma once

#include <string>

namespace varnex {

// True when both paths name existing files and they are one file.
bool IsSameFile(const std::string& first, const std::string& second);

}  // namespace varnex
