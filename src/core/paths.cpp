#include "core/paths.h"

#include <filesystem>

#include "port/file.h"

namespace varnex {

std::string NormalPath(const std::string& path) {
  std::string absolute;
  if (port::AbsolutePath(path, absolute) != 0)
    absolute = path;
  return port::TextOf(port::PathOf(absolute).lexically_normal());
}

std::string ResolvedPath(const std::string& path) {
  namespace fs = std::filesystem;
  std::string absolute;
  if (port::AbsolutePath(path, absolute) != 0)
    return NormalPath(path);
  fs::path existing = port::PathOf(absolute);
  // The names after the part that exists, innermost last.
  fs::path rest;
  for (;;) {
    std::string resolved;
    if (port::ResolveExisting(port::TextOf(existing), resolved) == 0) {
      if (rest.empty())
        return resolved;
      return port::TextOf((port::PathOf(resolved) / rest).lexically_normal());
    }
    if (!existing.has_relative_path())
      return NormalPath(path);
    rest = rest.empty() ? existing.filename() : existing.filename() / rest;
    existing = existing.parent_path();
  }
}

std::string PlaceKey(const std::string& path) {
  return PlaceKeyOfResolved(ResolvedPath(path));
}

std::string PlaceKeyOfResolved(const std::string& resolved) {
  return port::ComparableForm(resolved);
}

bool SamePlace(const std::string& first, const std::string& second) {
  return PlaceKey(first) == PlaceKey(second);
}

}  // namespace varnex
