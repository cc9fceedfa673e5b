// TempDir: a fresh folder for one test, removed with everything in it at the end.
#pragma once

#include <filesystem>
#include <set>
#include <string>

namespace varnex::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// The names in a folder (not its subfolders'); none when it cannot be read.
std::set<std::string> FilesIn(const std::string& folder);

// The whole content of a file as bytes in a string; empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);

}  // namespace varnex::testing
