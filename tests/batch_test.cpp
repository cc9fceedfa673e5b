// Batch, what one command over several inputs remembers between them: an input given again by
// another name (a link, another spelling), the places the earlier inputs took and the files they
// wrote, the inputs an earlier one may write, and the totals and exit status of the inputs.
#include "cli/batch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/exit_status.h"
#include "core/paths.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using varnex::Outcome;
using varnex::cli::Batch;
using varnex::cli::InputResult;
using varnex::testing::TempDir;
using varnex::testing::WriteFileBytes;

class BatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFileBytes(input, "blocks");
    fs::create_directory(dir.File("tapes"));
  }
  TempDir dir;
  std::string input = dir.File("file0001.dat");
  Batch batch{3};
};

// The same file by any name is noted once: the name given first is the one a later is refused by.
TEST_F(BatchTest, AnInputGivenAgainByAnyNameIsTheSameFile) {
  EXPECT_EQ(batch.NoteInput(input), std::nullopt);
  EXPECT_EQ(batch.NoteInput(input), input);
  EXPECT_EQ(batch.NoteInput(dir.File("tapes/../file0001.dat")), input);
  fs::create_hard_link(input, dir.File("tapes/copy.dat"));
  EXPECT_EQ(batch.NoteInput(dir.File("tapes/copy.dat")), input);
  // A path that names nothing is no file to be the same as another: its run says what is wrong.
  EXPECT_EQ(batch.NoteInput(dir.File("missing.dat")), std::nullopt);
  EXPECT_EQ(batch.NoteInput(dir.File("missing.dat")), std::nullopt);
  // The data of an input: the earlier input of the same data, never for unknown data.
  EXPECT_EQ(batch.NoteData("fingerprint", input), std::nullopt);
  EXPECT_EQ(batch.NoteData("fingerprint", dir.File("b.dat")), input);
  EXPECT_EQ(batch.NoteData("", dir.File("c.dat")), std::nullopt);
  EXPECT_EQ(batch.NoteData("", dir.File("d.dat")), std::nullopt);
}

// A place is taken once; an input in a folder an earlier input took, or that is a report one
// took, may be written by it; the files written are known by identity, by whatever name.
TEST_F(BatchTest, PlacesTakenAndFilesWrittenByTheEarlierInputs) {
  const std::string folder = dir.File("tapes");
  EXPECT_TRUE(batch.Take(varnex::PlaceKey(folder)));
  EXPECT_FALSE(batch.Take(varnex::PlaceKey(dir.File("tapes/."))));
  EXPECT_TRUE(batch.MayBeWrittenByEarlier(dir.File("tapes/Det_05-5-1.txt")));
  EXPECT_FALSE(batch.MayBeWrittenByEarlier(input));
  const std::string report = dir.File("report.txt");
  EXPECT_TRUE(batch.Take(varnex::PlaceKey(report)));
  EXPECT_TRUE(batch.MayBeWrittenByEarlier(report));

  WriteFileBytes(report, "report\r\n");
  batch.NoteWritten({*varnex::cli::FileIdentityOf(report)});
  EXPECT_TRUE(batch.Wrote(report));
  fs::create_hard_link(report, dir.File("other-name.txt"));
  EXPECT_TRUE(batch.Wrote(dir.File("other-name.txt")));
  EXPECT_FALSE(batch.Wrote(input));
  EXPECT_FALSE(batch.Wrote(dir.File("missing.txt")));
}

InputResult Result(Outcome outcome, std::int64_t lines = 0, bool started = true) {
  return {outcome, "out", lines, started};
}

// The exit status is the worst of the inputs that started, 1 over 3 over 0; the totals count an
// input that ran to its end, also with a warning, as converted, any other as failed.
TEST(BatchEnd, ExitStatusIsTheWorstOfTheInputsThatStarted) {
  using varnex::cli::BatchExitStatus;
  using varnex::cli::kExitCompleted;
  using varnex::cli::kExitFailed;
  using varnex::cli::kExitWarned;
  const struct {
    std::vector<InputResult> results;
    int status;
  } cases[] = {
      {{}, kExitCompleted},
      {{Result(Outcome::Completed), Result(Outcome::Completed)}, kExitCompleted},
      {{Result(Outcome::Completed), Result(Outcome::Warned)}, kExitWarned},
      {{Result(Outcome::Warned), Result(Outcome::Stopped)}, kExitFailed},
      {{Result(Outcome::Failed), Result(Outcome::Warned)}, kExitFailed},
      {{Result(Outcome::Completed), Result(Outcome::Stopped, 0, false)}, kExitCompleted},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BatchExitStatus(c.results), c.status) << c.results.size();

  EXPECT_EQ(varnex::cli::TotalsLine({Result(Outcome::Completed, 10), Result(Outcome::Warned, 5),
                                     Result(Outcome::Failed, 2), Result(Outcome::Stopped)}),
            "Totals: 2 inputs converted, 2 failed, 17 record lines written");
}

TEST(BatchEnd, ReportOfAnInputInAReportFolder) {
  const std::string separator = varnex::port::kPathSeparator;
  EXPECT_EQ(varnex::cli::ReportPathFor("reports", "tapes/taxil0001.dat", ".txt"),
            "reports" + separator + "taxil0001.txt");
  EXPECT_EQ(varnex::cli::ReportPathFor("reports", "taxil0002", ".csv"),
            "reports" + separator + "taxil0002.csv");
  EXPECT_EQ(varnex::cli::ReportPathFor("out", "tape.2005.dat", ".jsonl"),
            "out" + separator + "tape.2005.jsonl");
}

}  // namespace
