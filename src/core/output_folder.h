// OutputFolder: the folder a multi-file run writes into, held open for the whole run. It is
// opened without following a symbolic link in its last component, locked against a second
// conversion (on a lock file inside it, removed again when the run lets it go), and its files
// are created, read, replaced and removed by their names inside it, never through a link. At
// the end of a run what it holds is put on the disk.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/status.h"
#include "port/file.h"

namespace varnex {

class OutputFolder {
 public:
  // The lock file a run keeps in the folder while it writes there.
  static constexpr const char* kLockName = ".varnex-lock";

  OutputFolder() = default;
  ~OutputFolder() { Release(); }
  OutputFolder(const OutputFolder&) = delete;
  OutputFolder& operator=(const OutputFolder&) = delete;

  // Opens the folder `path` (a folder of that name must exist) and takes its lock. Fails naming
  // the folder: "it is a symbolic link", the system's reason, or the kind InUse when another
  // conversion holds the lock.
  Status Open(const std::string& path);
  // Removes the lock file and closes the folder; nothing when it is not open.
  void Release();
  bool is_open() const { return folder_.is_open(); }

  const std::string& path() const { return path_; }
  const port::File& file() const { return folder_; }
  // The path of a file of the folder, for the messages.
  std::string PathOf(const std::string& name) const;

  // The names in the folder, the lock file left out.
  Status List(std::vector<std::string>& names) const;
  // What `name` is, without following a symbolic link; exists false when nothing has the name.
  Status Describe(const std::string& name, port::FileInfo& info, bool& exists) const;
  // The whole content of a small file of the folder (the manifest); exists false when nothing
  // has the name. A symbolic link fails.
  Status Read(const std::string& name, std::string& bytes, bool& exists) const;
  // Replaces `name` whole by `bytes`: written to a temporary file, put on the disk, then
  // renamed over it, so a reader finds the old content or the new, never a part.
  Status Replace(const std::string& name, const std::string& bytes) const;
  // Removes `name` (a symbolic link itself, never what it names); a name already gone is no
  // failure.
  Status Remove(const std::string& name) const;

  // Puts the files named in `closed` (closed during the run, not yet put on the disk) and the
  // folder's entries on the disk: one by one for a few files, with one call for the whole file
  // system where the run wrote many.
  Status SyncFiles(const std::set<std::string>& closed) const;

 private:
  port::File folder_;
  port::File lock_;
  std::string path_;
};

// The reason of a failure of a name that is a symbolic link where none is followed.
inline constexpr const char* kSymbolicLinkReason = "it is a symbolic link";

}  // namespace varnex
