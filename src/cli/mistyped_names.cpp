#include "cli/mistyped_names.h"

#include <algorithm>

#include "cli/completion.h"
#include "cli/joined.h"

namespace varnex::cli {

std::size_t EditDistance(std::string_view from, std::string_view to) {
  // Row by row over `from`: the edits from its first i letters to the first j letters of `to`,
  // with the row before, for a swap of two neighbours, and the row before that.
  std::vector<std::size_t> before(to.size() + 1);
  std::vector<std::size_t> last(to.size() + 1);
  std::vector<std::size_t> row(to.size() + 1);
  for (std::size_t j = 0; j <= to.size(); ++j)
    last[j] = j;
  for (std::size_t i = 1; i <= from.size(); ++i) {
    row[0] = i;
    for (std::size_t j = 1; j <= to.size(); ++j) {
      const std::size_t changed = from[i - 1] == to[j - 1] ? 0 : 1;
      row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + changed});
      if (i > 1 && j > 1 && from[i - 1] == to[j - 2] && from[i - 2] == to[j - 1])
        row[j] = std::min(row[j], before[j - 2] + 1);
    }
    std::swap(before, last);
    std::swap(last, row);
  }
  return last[to.size()];
}

std::optional<std::string> NearestName(std::string_view typed,
                                       const std::vector<std::string>& names) {
  std::optional<std::string> nearest;
  std::size_t fewest = 0;
  for (const std::string& name : names) {
    const std::size_t letters = name.size() - std::min(name.find_first_not_of('-'), name.size());
    const std::size_t edits = EditDistance(typed, name);
    if (edits <= letters / 3 && (!nearest || edits < fewest)) {
      nearest = name;
      fewest = edits;
    }
  }
  return nearest;
}

std::string UnknownCommandText(const std::string& typed, const std::vector<std::string>& commands) {
  const std::string unknown = "unknown command '" + typed + "'";
  if (const std::optional<std::string> meant = NearestName(typed, commands))
    return unknown + "; did you mean '" + *meant + "'?";
  return unknown + "; the commands are " + Joined(commands, ", ");
}

namespace {

// "--fields=DATE" names the option --fields.
std::string OptionWord(const std::string& word) {
  return word.substr(0, word.find('='));
}

bool IsOptionWord(const std::string& word) {
  return word.size() > 1 && word[0] == '-';
}

// The error of the first word `command` left over that is an option near one of its own.
std::optional<std::string> MistypedOption(const CLI::App& command) {
  for (const std::string& word : command.remaining()) {
    if (!IsOptionWord(word))
      continue;
    const std::string typed = OptionWord(word);
    if (const std::optional<std::string> meant = NearestName(typed, OptionNames(command)))
      return "unknown option '" + typed + "'; did you mean '" + *meant + "'?";
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> MistypedNameError(const CLI::App& app) {
  // Before a command: an option of the program's own, or a word that should have been a command.
  const std::vector<std::string> left = app.remaining();
  if (!left.empty()) {
    if (IsOptionWord(left.front()))
      return MistypedOption(app);
    return UnknownCommandText(left.front(), CommandNames(app));
  }
  for (const CLI::App* command : app.get_subcommands()) {
    if (std::optional<std::string> error = MistypedOption(*command))
      return error;
  }
  return std::nullopt;
}

}  // namespace varnex::cli
