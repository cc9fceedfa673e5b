#include "core/same_file.h"

#include "port/file.h"

namespace varnex {

bool IsSameFile(const std::string& first, const std::string& second) {
  if (first.empty() || second.empty())
    return false;
  port::FileInfo a;
  port::FileInfo b;
  if (port::DescribePath(first, a) != 0 || port::DescribePath(second, b) != 0)
    return false;
  return a.identity == b.identity;
}

}  // namespace varnex
