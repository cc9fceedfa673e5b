/*
 * Makes paths absolute, by spelling alone or with links resolved on the disk; where resolving
 * fails, the spelling form stands in.
 */
#include "core/paths.h"

#include <filesystem>
#include <system_error>

#include "port/file.h"

namespace varnex {

std::string NormalPath(const std::string& path) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(port::PathOf(path), error);
  // Without a current folder a relative path stays relative and is only normalised.
  if (error)
    absolute = port::PathOf(path);
  return port::TextOf(absolute.lexically_normal());
}

std::string IdentityPath(const std::string& path) {
  std::error_code error;
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(
      std::filesystem::absolute(port::PathOf(path), error), error);
  return error ? NormalPath(path) : port::TextOf(resolved);
}

}  // namespace varnex
