// RunManifest: what a multi-file run keeps in its output folder as varnex-manifest.json, so that
// the program can tell its own files from anyone else's. It names the program and version, the
// inputs in order (the path as given, as an absolute normalised path and as the system resolves
// it, size, modification time, header values), the options, every file the run writes (listed
// before the file is made, given its record lines and bytes), the counts of the run, every
// damaged stretch of its inputs and any warning, and whether the run completed. The folder's
// earlier manifest tells a rerun which files to replace.
//
// Paths are kept without loss: a path that is not UTF-8 is written with each byte that is not
// as \xHH and each backslash as \\, and its input says so ("pathsEscaped": true). Manifests of
// earlier versions (no "manifestVersion") kept paths with U+FFFD for such bytes and no resolved
// path: they are still read, and compared as they were.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/damage_account.h"

namespace varnex {

inline constexpr const char* kManifestName = "varnex-manifest.json";
// The form of the manifest this program writes.
inline constexpr int kManifestVersion = 2;

struct ManifestInput {
  std::string path;          // as given
  std::string absolutePath;  // absolute and lexically normalised
  std::string resolvedPath;  // as the system resolves it (core/paths.h): what a rerun compares
  std::int64_t size = 0;
  std::int64_t modified = 0;  // seconds since 1970, UTC
  // The header as the Basic Information dialog shows it.
  std::string takenOn;
  std::string takenTime;
  std::string volumeName;
  std::string idficName;
  std::string reportType;
  std::string fromDisk;
};

struct ManifestOptions {
  std::string mode;  // "datewise" or "records"
  std::int64_t recordsPerFile = 0;
  std::string form;       // "fixed width", "delimited", "csv" or "jsonl"
  std::string delimiter;  // the delimiter written, for the delimited form
  std::vector<std::string> fields;
  bool selected = false;
  std::string callingFilter;
  std::string calledFilter;
};

struct ManifestFile {
  std::string name;
  std::int64_t lines = 0;
  std::int64_t bytes = 0;
  bool made = false;  // false for a name listed ahead of the file
};

struct ManifestCounts {
  std::int64_t blocks = 0;
  std::int64_t recordsRead = 0;
  std::int64_t linesWritten = 0;
  std::int64_t notSelected = 0;
  std::int64_t blank = 0;
  bool endOfDataMet = false;
  std::int64_t damagedBlocksSkipped = 0;
  std::int64_t damagedRecords = 0;  // in the blocks read; not among the records read
};

// A damaged stretch of an input, as the manifest lists it for the billing system to claim the
// calls it may have held.
struct ManifestDamage {
  std::string input;  // as given
  DamagedStretch stretch;
};

struct RunManifest {
  std::vector<ManifestInput> inputs;
  ManifestOptions options;
  ManifestCounts counts;
  std::vector<ManifestDamage> damage;  // every damaged stretch of every input, in order
  std::vector<std::string> warnings;
  bool completed = false;

  const std::vector<ManifestFile>& files() const { return files_; }
  // The entry of `name`, or nullptr.
  ManifestFile* Find(const std::string& name);
  // Whether any file listed was made.
  bool AnyMade() const;
  // Lists `name` after the files listed before; false when it was listed already.
  bool Add(const std::string& name);
  // The manifest as JSON text. A completed manifest lists only the files that were made.
  std::string Text() const;

 private:
  std::vector<ManifestFile> files_;
  std::unordered_map<std::string, std::size_t> index_;  // the place of each name in files_
};

// `path` as a manifest of the first version gives it back: the same bytes for a path in UTF-8,
// U+FFFD for each byte that is not.
std::string AsKeptInFirstVersion(const std::string& path);

// What a rerun reads of an earlier manifest: its version (1 for the first, which had no
// "manifestVersion"), the paths of its inputs (absolute and normalised as kept; resolved, from
// version 2 on), and the names of its files.
struct EarlierManifest {
  struct Input {
    std::string absolutePath;
    std::string resolvedPath;
  };
  int version = 1;
  std::vector<Input> inputs;
  std::vector<std::string> fileNames;
};
// False when the text is no manifest of this program.
bool ReadManifest(const std::string& text, EarlierManifest& manifest);

}  // namespace varnex
