// The folder calls of port/file.h that the standard library makes alike on every system.
#include <filesystem>
#include <system_error>

#include "port/file.h"

namespace varnex::port {

bool IsFolder(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::is_directory(PathOf(path), ignored);
}

}  // namespace varnex::port
