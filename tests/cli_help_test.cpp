// varnex-cli explains itself: --version, the help of each command with the default of every
// option, examples that run as they are written, and the manual page made from the same help.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"
#include "switch_files/switch_file_builder.h"

namespace varnex {
namespace {

namespace fs = std::filesystem;
using switch_files::BuildDetailFile;
using switch_files::BuildTaxilFile;
using switch_files::CallRecordSpec;
using switch_files::DetailFileSpec;
using switch_files::TaxilRecordSpec;
using testing::ProgramResult;
using testing::ReadFileBytes;
using testing::RunProgram;
using testing::TempDir;
using testing::WriteFileBytes;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream stream(text);
  for (std::string line; std::getline(stream, line);)
    lines.push_back(line);
  return lines;
}

std::string Help(const std::vector<std::string>& command) {
  std::vector<std::string> arguments = command;
  arguments.push_back("--help");
  const ProgramResult result = RunProgram(VARNEX_CLI_PATH, arguments);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "");
  return result.out;
}

// The entry of `option` in a help text: its line and the more indented lines that follow.
std::string OptionEntry(const std::string& help, const std::string& option) {
  std::string entry;
  bool inside = false;
  for (const std::string& line : Lines(help)) {
    const bool optionLine = line.rfind("  -", 0) == 0;
    if (optionLine)
      inside = line.rfind("  " + option + " ", 0) == 0 || line == "  " + option;
    else if (line.rfind("      ", 0) != 0)
      inside = false;
    if (inside)
      entry += line + "\n";
  }
  return entry;
}

// An entry as one line: its lines joined by a space, or by nothing after a comma, where the help
// breaks a list too wide for a line.
std::string Flowed(const std::string& entry) {
  std::string flowed;
  for (const std::string& line : Lines(entry)) {
    const std::size_t text = line.find_first_not_of(' ');
    if (!flowed.empty() && flowed.back() != ',')
      flowed += ' ';
    flowed += line.substr(text == std::string::npos ? line.size() : text);
  }
  return flowed;
}

// The widest line of `text` in columns, a UTF-8 sequence counting as one character (the manual
// page hyphenates with U+2010), and that line.
std::pair<std::size_t, std::string> WidestLine(const std::string& text) {
  std::pair<std::size_t, std::string> widest{0, ""};
  for (const std::string& line : Lines(text)) {
    std::size_t columns = 0;
    for (const char c : line)
      columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    if (columns > widest.first)
      widest = {columns, line};
  }
  return widest;
}

const std::vector<std::string> kCommands = {"info", "extract", "taxil", "help"};

TEST(CliHelpTest, VersionIsThatOfTheProgram) {
  const ProgramResult result = RunProgram(VARNEX_CLI_PATH, {"--version"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "3.7.5\n");
}

struct CommandHelp {
  std::string command;
  std::vector<std::string> options;  // each with its default in its entry
};

TEST(CliHelpTest, EveryOptionGivesItsDefault) {
  const std::vector<CommandHelp> commands = {
      {"extract",
       {"--single", "--records", "--delimited", "--delimiter", "--calling", "--called",
        "--selected", "--fields", "--summary", "--format"}},
      {"taxil", {"--report-dir", "--columns", "--summary", "--format"}},
  };
  for (const CommandHelp& c : commands) {
    const std::string help = Help({c.command});
    EXPECT_NE(help.find("Usage: varnex-cli " + c.command), std::string::npos) << help;
    for (const std::string& option : c.options) {
      const std::string entry = OptionEntry(help, option);
      EXPECT_NE(entry, "") << c.command << " " << option << " is not listed";
      EXPECT_NE(Flowed(entry).find("(default: "), std::string::npos) << entry;
    }
  }
  // The defaults the window starts with.
  const std::string extract = Help({"extract"});
  EXPECT_NE(Flowed(OptionEntry(extract, "--fields")).find("(default: 4,5,6,8,12,13,14,15)"),
            std::string::npos);
  EXPECT_NE(Flowed(OptionEntry(extract, "--delimiter")).find("(default: Comma)"),
            std::string::npos);
  EXPECT_NE(Flowed(OptionEntry(Help({"taxil"}), "--columns"))
                .find("(default: DATE,TIME,CIRCUIT_ID,COUNTER_1,COUNTER_2,COUNTER_3,"
                      "COUNTER_4,EXTRA_INFO)"),
            std::string::npos);
}

// The option names of a help text's option list ("-q,--quiet" gives -q and --quiet).
std::set<std::string> ListedOptions(const std::string& help) {
  std::set<std::string> names;
  const std::regex entry("^  (-[a-z],)?(--[a-z][a-z-]*)");
  for (const std::string& line : Lines(help)) {
    std::smatch match;
    if (std::regex_search(line, match, entry))
      names.insert(match[2]);
  }
  return names;
}

// A help text names no option its command does not have: every --name in it is in the option
// list of its command, or, in an example, of the example's command.
TEST(CliHelpTest, HelpNamesNoOptionItsCommandDoesNotHave) {
  std::map<std::string, std::set<std::string>> options;
  for (const std::string& command : {std::string(), std::string("info"), std::string("extract"),
                                     std::string("taxil"), std::string("help")}) {
    options[command] = ListedOptions(
        Help(command.empty() ? std::vector<std::string>{} : std::vector<std::string>{command}));
  }
  const std::regex named("--[a-z][a-z-]*");
  for (const auto& [command, listed] : options) {
    const std::string help =
        Help(command.empty() ? std::vector<std::string>{} : std::vector<std::string>{command});
    for (const std::string& line : Lines(help)) {
      std::string owner = command;
      std::smatch example;
      if (std::regex_search(line, example, std::regex("^  varnex-cli ([a-z]+)")))
        owner = example[1];
      for (auto it = std::sregex_iterator(line.begin(), line.end(), named);
           it != std::sregex_iterator(); ++it) {
        EXPECT_EQ(options.at(owner).count(it->str()), 1u)
            << "the help of \"" << command << "\" names " << it->str() << ": " << line;
      }
    }
  }
}

TEST(CliHelpTest, NoLineOfTheHelpIsWiderThan80Columns) {
  std::vector<std::vector<std::string>> lines = {{"--help"}, {"--help-all"}, {"help"}};
  for (const std::string& command : kCommands) {
    lines.push_back({command, "--help"});
    lines.push_back({"help", command});
    lines.push_back({command, "--help-all"});
  }
  for (const std::vector<std::string>& line : lines) {
    const ProgramResult result = RunProgram(VARNEX_CLI_PATH, line);
    EXPECT_EQ(result.exitCode, 0) << line[0] << " " << line[1];
    EXPECT_NE(result.out, "");
    const auto [columns, widest] = WidestLine(result.out);
    EXPECT_LE(columns, 80u) << line[0] << " " << (line.size() > 1 ? line[1] : "") << ":\n"
                            << widest;
  }
}

// Bare, the program prints its usage where errors go and fails; asked for help, it prints the
// help where output goes, that of the program or of the command named.
TEST(CliHelpTest, HelpCommandAndBareCall) {
  const std::string program = Help({});
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    std::string out;
    std::string err;
  };
  std::vector<Case> cases = {{{}, 2, "", program}, {{"help"}, 0, program, ""}};
  for (const std::string& command : kCommands)
    cases.push_back({{"help", command}, 0, Help({command}), ""});
  for (const Case& c : cases) {
    const ProgramResult result = RunProgram(VARNEX_CLI_PATH, c.arguments);
    const std::string shown = c.arguments.empty() ? "(none)" : c.arguments.back();
    EXPECT_EQ(result.exitCode, c.exitCode) << shown;
    EXPECT_EQ(result.out, c.out) << shown;
    EXPECT_EQ(result.err, c.err) << shown;
  }
  const std::vector<std::pair<std::string, std::string>> unknown = {
      {"bogus", "the commands are info, extract, taxil, help"},
      {"Extract", "did you mean 'extract'?"},
      {"help extract", "the commands are info, extract, taxil, help"},
      {"", "the commands are info, extract, taxil, help"},
  };
  for (const auto& [command, after] : unknown) {
    const ProgramResult result = RunProgram(VARNEX_CLI_PATH, {"help", command});
    EXPECT_EQ(result.exitCode, 2) << command;
    EXPECT_EQ(result.out, "") << command;
    EXPECT_EQ(Lines(result.err).front(), "unknown command '" + command + "'; " + after) << command;
  }
}

// Every example of every help text runs as written, in a folder holding the files it names:
// detail-billing files of three different days, and TAXIL files.
TEST(CliHelpTest, ExamplesRunAsWritten) {
  int examples = 0;
  for (const std::vector<std::string>& command :
       std::vector<std::vector<std::string>>{{}, {"info"}, {"extract"}, {"taxil"}, {"help"}}) {
    for (const std::string& line : Lines(Help(command))) {
      if (line.rfind("  varnex-cli ", 0) != 0)
        continue;
      ++examples;
      TempDir dir;
      for (int day = 1; day <= 3; ++day) {
        DetailFileSpec spec;
        spec.label.dayOfYear = "012" + std::to_string(day);
        WriteFileBytes(dir.File("file000" + std::to_string(day) + ".dat"),
                       BuildDetailFile(spec, {CallRecordSpec{}, CallRecordSpec::EndOfData()}));
        WriteFileBytes(dir.File("taxil000" + std::to_string(day) + ".dat"),
                       BuildTaxilFile({}, {TaxilRecordSpec{}}));
      }
      fs::create_directories(dir.File("reports"));
      std::vector<std::string> arguments;
      std::stringstream words(line.substr(std::string("  varnex-cli ").size()));
      for (std::string word; words >> word;)
        arguments.push_back(word);
      const fs::path before = fs::current_path();
      fs::current_path(dir.path());
      const ProgramResult result = RunProgram(VARNEX_CLI_PATH, arguments);
      fs::current_path(before);
      EXPECT_EQ(result.exitCode, 0) << line << "\n" << result.out << result.err;
    }
  }
  EXPECT_GE(examples, 4);
}

// The manual page made at build time holds each command's help as it is now.
TEST(CliHelpTest, ManualPageHoldsTheHelpOfEveryCommand) {
  const fs::path page = fs::path(VARNEX_CLI_PATH).parent_path() / "varnex-cli.1";
  if (!fs::exists(page))
    GTEST_SKIP() << "no manual page: help2man was not found when the build was configured";
  std::string text = ReadFileBytes(page.string());
  // Back from roff: \- is a minus, \e a backslash, \& nothing.
  for (const auto& [roff, plain] :
       std::vector<std::pair<std::string, std::string>>{{"\\-", "-"}, {"\\&", ""}, {"\\e", "\\"}}) {
    for (std::size_t at = text.find(roff); at != std::string::npos;
         at = text.find(roff, at + plain.size())) {
      text.replace(at, roff.size(), plain);
    }
  }
  EXPECT_NE(text.find("varnex-cli 3.7.5"), std::string::npos);
  for (const std::string command : {"info", "extract", "taxil"}) {
    const std::string help = Help({command});
    EXPECT_NE(text.find(".nf\n" + help + ".fi\n"), std::string::npos)
        << "the manual page is not that of the help of " << command;
  }
}

#ifndef _WIN32
// Windows has neither man nor the manual page.
// The manual page as man shows it on an 80-column terminal: the help of each command is shown as it
// is, indented, and must still fit.
TEST(CliHelpTest, ManualPageFits80Columns) {
  const fs::path page = fs::path(VARNEX_CLI_PATH).parent_path() / "varnex-cli.1";
  if (!fs::exists(page))
    GTEST_SKIP() << "no manual page: help2man was not found when the build was configured";
  const std::string man = testing::FindProgram("man");
  ASSERT_NE(man, "") << "no man program: scripts/install-deps installs man-db";
  setenv("MANWIDTH", "80", 1);
  const ProgramResult result = RunProgram(man, {"-l", page.string()});
  unsetenv("MANWIDTH");
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.out.find("varnex-cli extract"), std::string::npos) << result.out;
  const auto [columns, widest] = WidestLine(result.out);
  EXPECT_LE(columns, 80u) << widest;
}
#endif  // _WIN32

}  // namespace
}  // namespace varnex
