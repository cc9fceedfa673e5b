// Sparse files for the tests of large inputs: a file of any size that holds a few pieces of data
// and holes elsewhere, which read as zeros and take no room on the disk.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace varnex::testing {

struct FilePiece {
  std::int64_t offset;
  std::string bytes;
};

enum class Sparse { Made, NotSupported };

// The skip message of a test whose file system makes no sparse files.
inline constexpr const char* kNoSparseFiles = "the file system here makes no sparse files";

// Writes `path` as a file of `size` bytes holding `pieces` and holes elsewhere. NotSupported
// where the file cannot be made sparse (on Windows a file is marked sparse before it is
// written); any other failure throws.
Sparse WriteSparseFile(const std::string& path, std::int64_t size,
                       const std::vector<FilePiece>& pieces);

}  // namespace varnex::testing
