// Paths as the program compares and keeps them.
#pragma once

#include <string>

namespace varnex {

// `path` made absolute and lexically normalised (no symbolic link resolved): the form the
// manifest keeps and the output folder is shown in.
std::string NormalPath(const std::string& path);
// `path` absolute with its symbolic links resolved as far as it exists: two paths to one folder
// through a link give the same text.
std::string IdentityPath(const std::string& path);

}  // namespace varnex
