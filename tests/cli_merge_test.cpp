// varnex-cli extract --merge end to end: the inputs of a tape converted in the order given into
// one output, as if their records were one file. Date files met again in a later input are
// continued, numbered files keep filling, a single file takes every input; each file has one
// header block, from the input whose record opened it; the manifest lists the inputs in order;
// an input that fails stops the merge there; an input given twice refuses the merge.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "core/run_manifest.h"
#include "support/detail_expectations.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "switch_files/switch_file_builder.h"

namespace varnex {
namespace {

namespace fs = std::filesystem;
using switch_files::DetailFileSpec;
using testing::CallsFile;
using testing::ExpectedColumnNames;
using testing::ExpectedHeaderBlock;
using testing::FilesIn;
using testing::kFiveCalls;
using testing::ProgramResult;
using testing::ReadFileBytes;
using testing::RunProgram;
using testing::SimpleCall;
using testing::SummaryLine;
using testing::TempDir;
using testing::WithoutSeconds;
using testing::WriteFileBytes;

// The second input of the tape: no prefix (its header block says "Un Known"), calls on 2 May,
// which the first input has too, and on 3 May, which it has not.
const std::vector<SimpleCall> kLaterCalls = {{"2345006", "0122", "2005-5-2"},
                                             {"7777007", "0123", "2005-5-3"},
                                             {"2345008", "0122", "2005-5-2"}};

// A call of the tape by its place: the first input's five, then the second's three.
struct TapeCall {
  bool later;
  int index;
};

std::string LineOf(const TapeCall& call, bool delimited) {
  const auto& calls = call.later ? kLaterCalls : kFiveCalls;
  return calls[static_cast<std::size_t>(call.index)].Line(delimited);
}

// A whole output file: the head of the input that opened it (fixed width), then the lines.
std::string Expected(bool delimited, bool openedByLater, const std::vector<TapeCall>& calls) {
  std::string text = delimited ? "" : ExpectedHeaderBlock(!openedByLater) + ExpectedColumnNames();
  for (const TapeCall& call : calls)
    text += LineOf(call, delimited);
  return text;
}

std::string FileOf(bool withPrefix, const std::vector<SimpleCall>& calls) {
  DetailFileSpec spec;
  spec.withPrefix = withPrefix;
  return CallsFile(calls, spec);
}

ProgramResult Cli(const std::vector<std::string>& arguments) {
  ProgramResult result = RunProgram(VARNEX_CLI_PATH, arguments);
  result.out = WithoutSeconds(result.out);
  result.err = WithoutSeconds(result.err);
  return result;
}

struct Tape {
  TempDir dir;
  std::string first = dir.File("file0001.dat");
  std::string later = dir.File("file0002.dat");
  std::string folder = testing::OutputFolderIn(dir, "3-5-05_FDTIL");
  Tape() {
    WriteFileBytes(first, FileOf(true, kFiveCalls));
    WriteFileBytes(later, FileOf(false, kLaterCalls));
  }
  ~Tape() { fs::remove_all(folder); }  // on Windows it lies at the root of the drive
};

struct MergeCase {
  const char* name;
  std::vector<std::string> options;
  bool delimited;
  // Each file of the folder: opened by the later input, and its calls in order.
  std::map<std::string, std::pair<bool, std::vector<TapeCall>>> files;
};

TEST(CliMerge, InputsWhoseDatesOverlapGoOnInTheFilesOfTheInputsBeforeThem) {
  const TapeCall a0{false, 0}, a1{false, 1}, a2{false, 2}, a3{false, 3}, a4{false, 4};
  const TapeCall b0{true, 0}, b1{true, 1}, b2{true, 2};
  const std::vector<MergeCase> cases = {
      {"datewise, fixed width",
       {},
       false,
       {{"Det_05-5-1.txt", {false, {a0, a1, a3}}},
        {"Det_05-5-2.txt", {false, {a2, a4, b0, b2}}},
        {"Det_05-5-3.txt", {true, {b1}}}}},
      {"datewise, delimited",
       {"--delimited"},
       true,
       {{"Det_05-5-1.txt", {false, {a0, a1, a3}}},
        {"Det_05-5-2.txt", {false, {a2, a4, b0, b2}}},
        {"Det_05-5-3.txt", {true, {b1}}}}},
      // Three lines a file: the second file goes on from the first input into the second.
      {"numbered files, fixed width",
       {"--records", "3"},
       false,
       {{"file1.txt", {false, {a0, a1, a2}}},
        {"file2.txt", {false, {a3, a4, b0}}},
        {"file3.txt", {true, {b1, b2}}}}},
      // The first input fills its last file: the second input starts the next.
      {"numbered files that the first input fills",
       {"--records", "5", "--delimited"},
       true,
       {{"file1.txt", {false, {a0, a1, a2, a3, a4}}}, {"file2.txt", {true, {b0, b1, b2}}}}},
      {"selected calls only",
       {"--calling", "2345", "--delimited", "--records", "2"},
       true,
       {{"file1.txt", {false, {a0, a1}}},
        {"file2.txt", {false, {a3, b0}}},
        {"file3.txt", {true, {b2}}}}},
  };
  for (const MergeCase& c : cases) {
    Tape tape;
    std::vector<std::string> arguments = {"extract", "--merge", tape.first, tape.later};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const ProgramResult result = Cli(arguments);
    EXPECT_EQ(result.exitCode, 0) << c.name << "\n" << result.out;
    std::set<std::string> names = {kManifestName};
    for (const auto& [name, file] : c.files) {
      names.insert(name);
      EXPECT_EQ(ReadFileBytes(tape.folder + "/" + name),
                Expected(c.delimited, file.first, file.second))
          << c.name << ": " << name;
    }
    EXPECT_EQ(FilesIn(tape.folder), names) << c.name;
  }
}

TEST(CliMerge, EachInputShowsItsMessagesUnderItsNameThenTheTotals) {
  Tape tape;
  const ProgramResult result = Cli({"extract", "--merge", "--summary", tape.first, tape.later});
  const std::string folderLine = "Report Files Available in  " + tape.folder + "  Directory\n";
  const std::string laterRows =
      "Report Taken On: 3/5/2005\nReport Taken Time: 9:30:15\nVolume Name: Un Known\n"
      "File Name (IDFIC): Un Known\nReport Type: Detail Billing\nReport Taken From: A1\n";
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out,
            testing::InputNameLine(tape.first) + testing::kDefaultBasicInfoRows + SummaryLine(5) +
                folderLine + testing::kDefaultStatusLine +
                "Summary: 1 blocks, 6 records read, 5 lines written, 0 not selected, 0 blank, "
                "end-of-data record met\n" +
                testing::InputNameLine(tape.later) + laterRows + SummaryLine(3) + folderLine +
                testing::kDefaultStatusLine +
                "Summary: 1 blocks, 4 records read, 3 lines written, 0 not selected, 0 blank, "
                "end-of-data record met\n"
                "Totals: 2 inputs converted, 0 failed, 8 record lines written\n");

  // The manifest: both inputs in order, the counts of both.
  const auto manifest = nlohmann::json::parse(ReadFileBytes(tape.folder + "/" + kManifestName));
  ASSERT_EQ(manifest["inputs"].size(), 2u);
  EXPECT_EQ(manifest["inputs"][0]["path"], tape.first);
  EXPECT_EQ(manifest["inputs"][1]["path"], tape.later);
  EXPECT_EQ(manifest["counts"]["recordsRead"], 10);
  EXPECT_EQ(manifest["counts"]["linesWritten"], 8);
  EXPECT_EQ(manifest["counts"]["endOfDataRecordMet"], true);
  EXPECT_EQ(manifest["completed"], true);

  // Run again, the merge replaces its own files; the first input alone may not take them.
  EXPECT_EQ(Cli({"extract", "--merge", tape.first, tape.later}).exitCode, 0);
  const ProgramResult alone = Cli({"extract", tape.first});
  EXPECT_EQ(alone.exitCode, 1);
  EXPECT_NE(
      alone.out.find("ERROR: " + tape.folder + " holds the output of a merge of " + tape.first +
                     ", " + tape.later + "; rerun the merge, or move it away first\n"),
      std::string::npos)
      << alone.out;
}

TEST(CliMerge, OneSingleFileTakesEveryInputWithOneHeaderBlock) {
  Tape tape;
  const std::string single = tape.dir.File("calls.txt");
  const TapeCall all[] = {{false, 0}, {false, 1}, {false, 2}, {false, 3},
                          {false, 4}, {true, 0},  {true, 1},  {true, 2}};
  for (const bool delimited : {false, true}) {
    std::vector<std::string> arguments = {"extract", "--merge",  "--single",
                                          single,    tape.first, tape.later};
    if (delimited)
      arguments.push_back("--delimited");
    EXPECT_EQ(Cli(arguments).exitCode, 0);
    EXPECT_EQ(ReadFileBytes(single),
              Expected(delimited, false, std::vector<TapeCall>(std::begin(all), std::end(all))));
    // To standard output, the same bytes; the lines of the command on standard error.
    arguments[3] = "-";
    const ProgramResult piped = Cli(arguments);
    EXPECT_EQ(piped.exitCode, 0);
    EXPECT_EQ(piped.out, ReadFileBytes(single));
    EXPECT_NE(piped.err.find("Totals: 2 inputs converted, 0 failed, 8 record lines written\n"),
              std::string::npos)
        << piped.err;
  }
  EXPECT_FALSE(fs::exists(tape.folder));
}

TEST(CliMerge, AnInputThatFailsStopsTheMergeThere) {
  Tape tape;
  const std::string bad = tape.dir.File("file0003.dat");
  WriteFileBytes(bad, std::string(4096, '\x11'));
  const ProgramResult result =
      Cli({"extract", "--merge", "--delimited", tape.first, bad, tape.later});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.out.find("ERROR: the merge stops at " + bad +
                            "; the input after it is not converted\n"
                            "Totals: 1 inputs converted, 1 failed, 5 record lines written\n"),
            std::string::npos)
      << result.out;
  // What the first input wrote stays, and the manifest says the merge did not complete.
  EXPECT_EQ(ReadFileBytes(tape.folder + "/Det_05-5-1.txt"),
            Expected(true, false, {{false, 0}, {false, 1}, {false, 3}}));
  EXPECT_EQ(FilesIn(tape.folder),
            (std::set<std::string>{"Det_05-5-1.txt", "Det_05-5-2.txt", kManifestName}));
  const auto manifest = nlohmann::json::parse(ReadFileBytes(tape.folder + "/" + kManifestName));
  EXPECT_EQ(manifest["inputs"].size(), 1u);
  EXPECT_EQ(manifest["completed"], false);
}

TEST(CliMerge, AnInputGivenTwiceRefusesTheMerge) {
  Tape tape;
  const std::string spelledAgain = tape.dir.File("./file0001.dat");
  struct Case {
    std::string again;
    std::string message;
  };
  const Case cases[] = {
      {tape.first, "ERROR: " + tape.first + " is given twice; nothing is merged\n"},
      {spelledAgain,
       "ERROR: " + spelledAgain + " is the same file as " + tape.first + "; nothing is merged\n"},
  };
  for (const Case& c : cases) {
    const ProgramResult result = Cli({"extract", "--merge", tape.first, tape.later, c.again});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, c.message);
    EXPECT_FALSE(fs::exists(tape.folder));
  }
}

}  // namespace
}  // namespace varnex
