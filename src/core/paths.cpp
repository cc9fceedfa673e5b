#include "core/paths.h"

#include <filesystem>
#include <system_error>

namespace varnex {

std::string NormalPath(const std::string& path) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error)
    absolute = path;
  return absolute.lexically_normal().string();
}

std::string IdentityPath(const std::string& path) {
  std::error_code error;
  const std::filesystem::path resolved =
      std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
  return error ? NormalPath(path) : resolved.string();
}

}  // namespace varnex
