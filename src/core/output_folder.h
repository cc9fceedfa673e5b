// OutputFolder: the folder a multi-file run writes into, held open for the whole run. It is
// opened without following a symbolic link in its last component, locked against a second
// conversion (on a lock file inside it, removed again when the run lets it go), and its files
// are created, read, replaced and removed by their names inside it, never through a link. The
// files of an earlier run are moved aside into a hidden folder of it, and removed from there
// only once the new run has its files (or moved back when it cannot start). At the end of a run
// what it holds is put on the disk.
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
  // The hidden folder the files of an earlier run are moved into while a new run writes.
  static constexpr const char* kAsideName = ".varnex-earlier";
  // The temporary file of a file replaced whole (Replace): `name` + this.
  static constexpr const char* kReplacementSuffix = ".new";

  OutputFolder() = default;
  ~OutputFolder() { Release(); }
  OutputFolder(const OutputFolder&) = delete;
  OutputFolder& operator=(const OutputFolder&) = delete;

  // Opens the folder `path` (a folder of that name must exist) and takes its lock. Fails naming
  // the folder ("it is a symbolic link", or the kind InUse when another conversion holds the
  // lock) or the lock file (the system's reason when it cannot be made). A lock file that is one
  // of the files `inputs` is neither locked nor removed: the kind OutputIsInput.
  Status Open(const std::string& path, const std::vector<port::FileIdentity>& inputs = {});
  // Removes the lock file and closes the folder; nothing when it is not open. Files moved aside
  // and neither moved back nor removed stay aside.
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
  // has the name. A symbolic link or anything but a regular file fails as a read.
  Status Read(const std::string& name, std::string& bytes, bool& exists) const;
  // Whether another conversion holds the lock of the file `name` (a file of an earlier run that
  // a single file or report of another run is being written into): the kind InUse then.
  Status CheckNotInUse(const std::string& name) const;
  // Replaces `name` whole by `bytes`: written to a temporary file, put on the disk, then
  // renamed over it, so a reader finds the old content or the new, never a part.
  Status Replace(const std::string& name, const std::string& bytes) const;
  // Removes `name` (a symbolic link itself, never what it names); a name already gone is no
  // failure.
  Status Remove(const std::string& name) const;

  // The names in the hidden folder of files moved aside (left by a run that ended before it
  // removed them); exists false when there is no such folder.
  Status ListAside(std::vector<std::string>& names, bool& exists) const;
  // What `name` in the hidden folder is, without following a symbolic link.
  Status DescribeAside(const std::string& name, port::FileInfo& info) const;
  // Moves the files `names` into the hidden folder, made for it when it is not there. When one
  // cannot be moved, those moved are moved back and the failure names it (Step MoveAside).
  Status MoveAside(const std::vector<std::string>& names);
  // Moves back the files MoveAside moved, where their names are free, and removes the hidden
  // folder when nothing is left in it.
  void RestoreAside();
  // Removes the hidden folder with every file in it.
  void DropAside();

  // Puts the files named in `closed` (closed during the run, not yet put on the disk) and the
  // folder's entries on the disk: one by one for a few files, with one call for the whole file
  // system where the run wrote many.
  Status SyncFiles(const std::set<std::string>& closed) const;

 private:
  port::File folder_;
  port::File lock_;
  std::string path_;
  port::File aside_;                // the hidden folder, once files were moved into it
  std::vector<std::string> moved_;  // the names moved there by MoveAside
};

// A single file or report never lies in the output folder of a multi-file run: a folder that
// holds a manifest, or whose lock another conversion holds. Such a `path` fails as
// InOutputFolder, naming it and, as the reason, the folder (absolute and normalised).
Status CheckOutsideOutputFolders(const std::string& path);

// The reason of a failure of a name that is a symbolic link where none is followed.
inline constexpr const char* kSymbolicLinkReason = "it is a symbolic link";
// The reason of a failure of a name that must be a regular file and is something else.
inline constexpr const char* kNotRegularReason = "it is not a regular file";

}  // namespace varnex
