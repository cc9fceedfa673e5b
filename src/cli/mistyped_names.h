// What a mistyped command or option most likely meant, for the usage error that names it: the
// nearest of the names the program knows, by the edits that make one into the other (a letter
// left out, one added, one changed, or two neighbours swapped: one edit each), as long as the
// edits are few enough to be a slip of the keyboard.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnex::cli {

// The fewest edits that make `from` into `to`.
std::size_t EditDistance(std::string_view from, std::string_view to);

// The first of `names` nearest to `typed`, when it takes at most a third of the name's letters
// (its dashes aside) in edits; nullopt when none is that near.
std::optional<std::string> NearestName(std::string_view typed,
                                       const std::vector<std::string>& names);

// "unknown command 'extrac'; did you mean 'extract'?", or, with no command that near,
// "unknown command 'x'; the commands are info, extract, taxil, help".
std::string UnknownCommandText(const std::string& typed, const std::vector<std::string>& commands);

// The usage error of a command line that `app` could not parse because it names a command or
// an option that does not exist, from what the parse left over: an unknown command always, an
// unknown option when a known one is near it. nullopt for any other error, which CLI11 states.
std::optional<std::string> MistypedNameError(const CLI::App& app);

}  // namespace varnex::cli
