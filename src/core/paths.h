// Paths as the program compares and keeps them.
//
// The rule for "the same input", for reruns, batches and merges: two paths name the same input
// when the system resolves them to one path (every symbolic link and ".." followed; on Windows
// without regard to letter case). A file copied again from the switch under the same name is
// the same input; one whose path resolves elsewhere is another, even where the system gives it
// the number of a file it has removed. SamePlace is that rule, PlaceKey its form for sets.
#pragma once

#include <string>

namespace varnex {

// `path` made absolute and lexically normalised (no symbolic link resolved): the form the
// output folder is shown in.
std::string NormalPath(const std::string& path);
// `path` resolved by the system as far as it exists: absolute, its symbolic links and ".."
// followed; the part that does not exist yet added as it is written, lexically normalised.
std::string ResolvedPath(const std::string& path);
// The key of the place `path` names: equal for two paths when SamePlace holds.
std::string PlaceKey(const std::string& path);
// The key of a path resolved already (a ResolvedPath, as a manifest keeps it).
std::string PlaceKeyOfResolved(const std::string& resolved);
// Whether two paths name one place, by the rule above.
bool SamePlace(const std::string& first, const std::string& second);

}  // namespace varnex
