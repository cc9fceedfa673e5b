// The bash completion varnex-cli writes of itself: sourced in bash, its function offers the
// commands, the options of each command and the values of --fields, --columns, --format and the
// files and folders, as bash would ask it on a press of Tab (COMP_WORDS and COMP_CWORD).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace varnex {
namespace {

namespace fs = std::filesystem;
using testing::FindProgram;
using testing::ProgramResult;
using testing::RunProgram;
using testing::TempDir;
using testing::WriteFileBytes;

// Sources the script ($1), then completes the last of the words after it as bash would.
constexpr const char* kComplete = R"(source "$1" || exit 1
shift
COMP_WORDS=("$@")
COMP_CWORD=$(($# - 1))
_varnex_cli || exit 1
for word in "${COMPREPLY[@]}"; do printf '%s\n' "$word"; done)";

class CliCompletionTest : public ::testing::Test {
 protected:
  CliCompletionTest() {
    const ProgramResult made = RunProgram(VARNEX_CLI_PATH, {"--bash-completion"});
    EXPECT_EQ(made.exitCode, 0) << made.err;
    WriteFileBytes(script, made.out);
    WriteFileBytes(dir.File("file0001.dat"), "");
    fs::create_directories(dir.File("reports"));
  }

  // What the completion offers for `words` (the program's name first, the word at the cursor
  // last), one word a line, in the folder holding file0001.dat and reports/.
  std::string Offered(const std::vector<std::string>& words) const {
    std::vector<std::string> arguments = {"-c", kComplete, "bash", script};
    arguments.insert(arguments.end(), words.begin(), words.end());
    const fs::path before = fs::current_path();
    fs::current_path(dir.path());
    const ProgramResult result = RunProgram(bash, arguments);
    fs::current_path(before);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    return result.out;
  }

  TempDir dir;
  std::string script = dir.File("varnex-cli.bash");
  std::string bash = FindProgram("bash");
};

struct CompletionCase {
  std::vector<std::string> words;
  std::string offered;  // the words, one a line
};

TEST_F(CliCompletionTest, OffersCommandsOptionsAndValues) {
  ASSERT_NE(bash, "");
  const std::string extractOptions =
      "-h\n--help\n--help-all\n--single\n--records\n--delimited\n--delimiter\n--calling\n"
      "--called\n--selected\n--fields\n--summary\n--format\n--merge\n--output-dir\n--jobs\n"
      "--threads\n-q\n"
      "--quiet\n";
  const std::vector<CompletionCase> cases = {
      {{""}, "info\nextract\ntaxil\nhelp\n"},
      {{"ex"}, "extract\n"},
      {{"--h"}, "--help\n--help-all\n"},
      {{"--version", "t"}, "taxil\n"},
      {{"extract", "-"}, extractOptions},
      {{"extract", "--de"}, "--delimited\n--delimiter\n"},
      {{"extract", "--fields", "DATE", "--su"}, "--summary\n"},
      {{"taxil", "--"},
       "--help\n--help-all\n--report-dir\n--columns\n--summary\n--format\n--threads\n--quiet\n"},
      {{"help", "t"}, "taxil\n"},
      {{"help", ""}, "info\nextract\ntaxil\nhelp\n"},
      // The items of a LIST, in any case, after those already typed.
      {{"extract", "--fields", "da"}, "DATE\n"},
      {{"extract", "--fields", "4,DU"}, "4,DURATION\n"},
      {{"extract", "--fields", "1-3,o"}, "1-3,OTGP_ID\n1-3,OPTR_ID\n1-3,OPTR_CLS\n"},
      {{"extract", "--fields", "1"}, "1\n10\n11\n12\n13\n14\n15\n16\n17\n18\n"},
      {{"extract", "--fields", "A"}, "all\n"},
      {{"extract", "--fields", "=", "dia"}, "DIALLED_DIGITS\n"},
      {{"taxil", "--columns", "DATE,counter_"},
       "DATE,COUNTER_1\nDATE,COUNTER_2\nDATE,COUNTER_3\nDATE,COUNTER_4\n"},
      {{"taxil", "--columns", "="},
       "HEAD_FN\nHEAD_ENTY\nDATE\nTIME\nCIRCUIT_ID\nCOUNTER_1\nCOUNTER_2\nCOUNTER_3\nCOUNTER_4\n"
       "EXTRA_INFO\nall\n"},
      {{"extract", "--format", ""}, "csv\njsonl\n"},
      {{"taxil", "--format", "J"}, "jsonl\n"},
      // The names of the delimiter box; any other text is free.
      {{"extract", "--delimiter", ""}, "Comma\nSpace\nTab\nSemicolon\n"},
      {{"extract", "--delimiter", "s"}, "Space\nSemicolon\n"},
      {{"extract", "--delimiter", ";"}, ""},
      // Free text: nothing to offer.
      {{"extract", "--records", ""}, ""},
      {{"extract", "--calling", "2"}, ""},
      // Files and folders.
      {{"extract", "fi"}, "file0001.dat\n"},
      {{"extract", "--single", "f"}, "file0001.dat\n"},
      {{"info", "r"}, "reports\n"},
      {{"taxil", "--report-dir", ""}, "reports\n"},
      {{"extract", "--output-dir", "r"}, "reports\n"},
  };
  for (const CompletionCase& c : cases) {
    std::vector<std::string> words = {"varnex-cli"};
    words.insert(words.end(), c.words.begin(), c.words.end());
    std::string shown;
    for (const std::string& word : c.words)
      shown += " " + word;
    EXPECT_EQ(Offered(words), c.offered) << "varnex-cli" << shown;
  }
}

TEST_F(CliCompletionTest, CompletesTheProgramsName) {
  ASSERT_NE(bash, "");
  const ProgramResult result =
      RunProgram(bash, {"-c", "source \"$1\" && complete -p varnex-cli", "bash", script});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "complete -F _varnex_cli varnex-cli\n");
}

}  // namespace
}  // namespace varnex
