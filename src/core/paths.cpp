#include "core/paths.h"

#include <filesystem>

#include "port/file.h"

namespace varnex {

std::string NormalPath(const std::string& path) {
  return port::NormalAbsolutePath(path);
}

std::string ResolvedPath(const std::string& path) {
  namespace fs = std::filesystem;
  fs::path existing = port::PathOf(port::AbsolutePath(path));
  // The names after the part that exists, innermost last.
  fs::path rest;
  for (;;) {
    // A bare root ("/", or on Windows "\" without a drive) names no place of its own: on Windows
    // it is what is left of a network path (\\server\share\...) whose share was not reached,
    // never to be taken for the root of the current drive.
    if (!existing.has_root_name() && !existing.has_relative_path())
      return NormalPath(path);
    std::string resolved;
    if (port::ResolveExisting(port::TextOf(existing), resolved) == 0) {
      if (rest.empty())
        return resolved;
      return NormalPath(port::TextOf(port::PathOf(resolved) / rest));
    }
    if (!existing.has_relative_path() || existing.parent_path() == existing)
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
