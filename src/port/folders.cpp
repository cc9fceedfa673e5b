// The folder calls of port/file.h that the standard library makes alike on every system.
#include <filesystem>
#include <system_error>

#include "port/file.h"

namespace varnex::port {

int MakeFolder(const std::string& path, bool& made) {
  std::error_code error;
  made = std::filesystem::create_directory(PathOf(path), error);
  return error.value();
}

int MakeFolders(const std::string& path) {
  std::error_code error;
  std::filesystem::create_directories(PathOf(path), error);
  return error.value();
}

int AbsolutePath(const std::string& path, std::string& absolute) {
  std::error_code error;
  const std::filesystem::path made = std::filesystem::absolute(PathOf(path), error);
  if (!error)
    absolute = TextOf(made);
  return error.value();
}

bool IsFolder(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::is_directory(PathOf(path), ignored);
}

}  // namespace varnex::port
