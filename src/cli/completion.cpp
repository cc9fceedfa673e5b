#include "cli/completion.h"

#include <sstream>

#include "cli/joined.h"

namespace varnex::cli {
namespace {

// The helpers the completion function calls. The word lists come single-quoted.
constexpr const char* kHelpers = R"(# Offers the words of $1 that start with $2, in any case.
_varnex_cli_words() {
  local word
  for word in $1; do
    [[ ${word,,} == "${2,,}"* ]] && COMPREPLY+=("$word")
  done
  return 0
}

# Offers the words of $1 for the last item of the comma-separated list $2.
_varnex_cli_list() {
  local head= item=$2 word
  if [[ $item == *,* ]]; then
    head=${item%,*},
    item=${item##*,}
  fi
  for word in $1; do
    [[ ${word,,} == "${item,,}"* ]] && COMPREPLY+=("$head$word")
  done
  compopt -o nospace 2>/dev/null
  return 0
}

# Offers the files (-f) or folders (-d) whose names start with $2.
_varnex_cli_files() {
  compopt -o filenames 2>/dev/null
  mapfile -t COMPREPLY < <(compgen "$1" -- "$2")
  return 0
}
)";

// The words as one single-quoted shell word.
std::string Quoted(const std::vector<std::string>& words) {
  // A single quote cannot be escaped inside single quotes, so it closes the string, adds an
  // escaped quote and reopens it: it's becomes 'it'\''s'. The helpers split the result again at
  // blanks, so a word that holds a space would be offered in pieces.
  std::string quoted = "'";
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0)
      quoted += ' ';
    for (const char c : words[i])
      quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return quoted + "'";
}

bool Visible(const CLI::Option* option) {
  return !option->get_group().empty();
}

// CLI11 keeps option groups as subcommands without a name. They are left out, since an empty name
// cannot be a case label.
std::vector<const CLI::App*> VisibleCommands(const CLI::App& app) {
  return app.get_subcommands([](const CLI::App* command) {
    return !command->get_group().empty() && !command->get_name().empty();
  });
}

std::vector<std::string> NamesOf(const CLI::Option* option) {
  std::vector<std::string> names;
  for (const std::string& name : option->get_snames())
    names.push_back("-" + name);
  for (const std::string& name : option->get_lnames())
    names.push_back("--" + name);
  return names;
}

// The call that offers the values of `option`, or "" for none.
std::string ValueCall(const CLI::Option* option, const CompletionValues& values) {
  // The lookup is by address, so the keys must point into the same app that is being written. An
  // entry here wins over the type name, which lets a FILE option offer words instead.
  const auto found = values.find(option);
  if (found != values.end()) {
    return std::string(found->second.list ? "_varnex_cli_list " : "_varnex_cli_words ") +
           Quoted(found->second.words) + " \"$cur\"";
  }
  // A positional argument without words gets files whatever its type name is. $cur stays literal
  // here and is expanded by bash at completion time.
  if (option->get_positional() || option->get_type_name() == "FILE")
    return "_varnex_cli_files -f \"$cur\"";
  if (option->get_type_name() == "DIR")
    return "_varnex_cli_files -d \"$cur\"";
  return "";
}

// The completion of one command (or of the program, before its command): the value of the
// option before the cursor, else its options or what its positional arguments take.
void WriteCommand(std::ostream& out, const CLI::App& command, const std::string& positional,
                  const CompletionValues& values) {
  const std::vector<const CLI::Option*> options = command.get_options(
      [](const CLI::Option* option) { return Visible(option) && option->nonpositional(); });
  std::vector<std::string> optionWords;
  std::ostringstream valueCases;
  for (const CLI::Option* option : options) {
    const std::vector<std::string> names = NamesOf(option);
    optionWords.insert(optionWords.end(), names.begin(), names.end());
    if (option->get_expected_max() == 0)
      continue;  // a flag
    const std::string pattern = Joined(names, " | ");
    const std::string call = ValueCall(option, values);
    valueCases << "        " << pattern << ")\n"
               << (call.empty() ? "" : "          " + call + "\n") << "          return ;;\n";
  }
  if (!valueCases.str().empty())
    out << "      case $prev in\n" << valueCases.str() << "      esac\n";
  out << "      if [[ $cur == -* ]]; then\n"
      << "        _varnex_cli_words " << Quoted(optionWords) << " \"$cur\"\n";
  if (!positional.empty())
    out << "      else\n        " << positional << "\n";
  out << "      fi\n";
}

// What the positional arguments of `command` take: the call that offers it, or "".
std::string PositionalCall(const CLI::App& command, const CompletionValues& values) {
  const std::vector<const CLI::Option*> positionals = command.get_options(
      [](const CLI::Option* option) { return Visible(option) && option->get_positional(); });
  // The first positional argument decides for all of them; the position of the cursor among them
  // is not counted.
  return positionals.empty() ? "" : ValueCall(positionals.front(), values);
}

}  // namespace

std::vector<std::string> CommandNames(const CLI::App& app) {
  std::vector<std::string> names;
  for (const CLI::App* command : VisibleCommands(app))
    names.push_back(command->get_name());
  return names;
}

std::vector<std::string> OptionNames(const CLI::App& command) {
  std::vector<std::string> names;
  for (const CLI::Option* option : command.get_options(
           [](const CLI::Option* option) { return Visible(option) && option->nonpositional(); })) {
    const std::vector<std::string> own = NamesOf(option);
    names.insert(names.end(), own.begin(), own.end());
  }
  return names;
}

std::string BashCompletionScript(const CLI::App& app, const CompletionValues& values) {
  const std::string function = "_varnex_cli";
  const std::vector<std::string> commands = CommandNames(app);
  // Used as a case pattern, such as "info | extract | taxil", so the app needs at least one
  // visible command for the script to parse.
  const std::string commandPattern = Joined(commands, " | ");

  std::ostringstream out;
  out << "# Bash completion of " << app.get_name() << ", made by \"" << app.get_name()
      << " --bash-completion\"\n# from the program's own command line.\n\n"
      << kHelpers << "\n"
      << function << "() {\n"
      << "  local cur=${COMP_WORDS[COMP_CWORD]} prev= command= i\n"
      << "  COMPREPLY=()\n"
      << "  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}\n"
      << "  # \"--fields=DA\" comes as --fields = DA, \"--fields=\" as --fields =\n"
      << "  if [[ $cur == = ]]; then\n"
      << "    cur=\n"
      << "  elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then\n"
      << "    prev=${COMP_WORDS[COMP_CWORD - 2]}\n"
      << "  fi\n"
      << "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
      << "    case ${COMP_WORDS[i]} in\n"
      << "      " << commandPattern << ")\n"
      << "        command=${COMP_WORDS[i]}\n"
      << "        break ;;\n"
      << "    esac\n"
      << "  done\n"
      << "  case $command in\n"
      << "    '')\n";
  // The '' branch runs while no command stands before the cursor. The word being typed is not
  // searched, so a half-typed or complete command name is still completed here.
  WriteCommand(out, app, "_varnex_cli_words " + Quoted(commands) + " \"$cur\"", values);
  out << "      ;;\n";
  // The label and the closing ;; are written here, around the body from WriteCommand. The labels
  // come from the same visible commands as commandPattern, so each command the loop can find has a
  // branch.
  for (const CLI::App* command : VisibleCommands(app)) {
    out << "    " << command->get_name() << ")\n";
    WriteCommand(out, *command, PositionalCall(*command, values), values);
    out << "      ;;\n";
  }
  out << "  esac\n"
      << "  return 0\n"
      << "}\n\n"
      << "complete -F " << function << " " << app.get_name() << "\n";
  return out.str();
}

}  // namespace varnex::cli
