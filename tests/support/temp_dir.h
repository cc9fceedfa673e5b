// TempDir: a fresh folder for one test, removed with everything in it at the end. On Windows it
// lies on the test's own drive when the test has one (VARNEX_TEST_DRIVE, which
// tests/windows/wine-run sets), so that the output folders at the root of an input's drive stay
// the test's.
#pragma once

#include <filesystem>
#include <set>
#include <string>

#include "port/file.h"

namespace varnex::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string File(const std::string& name) const {
    return port::TextOf(path_ / port::PathOf(name));
  }

 private:
  std::filesystem::path path_;
};

// The names in a folder (not its subfolders'); none when it cannot be read.
std::set<std::string> FilesIn(const std::string& folder);

// The root of the test's own drive ("M:\") on Windows when it has one, else "".
std::string TestDriveRoot();

// The whole content of a file as bytes in a string; empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);

}  // namespace varnex::testing
