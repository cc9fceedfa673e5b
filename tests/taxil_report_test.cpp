// Generate Report and View Report File on the "TAXIL REPORT" tab: whole reports byte for byte,
// the status line, and every way a run can stop, with its exact message.
#include "taxil/taxil_report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/input_reader.h"
#include "port/system_calls.h"
#include "support/recording_port.h"
#include "support/system_reason.h"
#include "support/taxil_expectations.h"
#include "support/temp_dir.h"
#include "switch_files/switch_file_builder.h"

namespace {

using varnex::MessageIcon;
using varnex::switch_files::BuildDetailFile;
using varnex::switch_files::BuildTaxilFile;
using varnex::switch_files::CallRecordSpec;
using varnex::switch_files::DetailFileSpec;
using varnex::switch_files::TaxilFileSpec;
using varnex::switch_files::TaxilRecordSpec;
using varnex::testing::Message;
using varnex::testing::NoEndMarkerWarning;
using varnex::testing::ReadFileBytes;
using varnex::testing::SystemFailure;
using varnex::testing::SystemReason;
using varnex::testing::TempDir;
using varnex::testing::TestBench;
using varnex::testing::WriteFileBytes;
namespace fs = std::filesystem;

// The expected texts come from the shared expectations. They describe the file that a default
// TaxilFileSpec builds, so a test that changes the label or prefix has to spell out its own
// header.
const std::string& kHeaderBlock = varnex::testing::kTaxilHeaderBlock;
// The column-name line without the empty line after it.
const std::string kNamesLine =
    varnex::testing::kTaxilColumnNames.substr(0, varnex::testing::kTaxilColumnNames.size() - 2);
// The line of a default TaxilRecordSpec with the boxes as at start-up. Its first 14 columns are
// the date, which the label test below cuts off and replaces.
const std::string& kExampleLine = varnex::testing::kTaxilDefaultLine;
const std::string& kStatusLine = varnex::testing::kTaxilStatusLine;

// Also the answer to a missing input in an existing folder, which reads like an empty file.
const Message kWrongFile{"File You have Selected is not a Taxil File", "WRONG DATA FILE",
                         MessageIcon::Critical};
// The count is followed by four spaces and the wording has no singular, so one record gives "1
// Records Have Been Written".
Message Done(int count) {
  return {std::to_string(count) + "    Records Have Been Written", "DONE",
          MessageIcon::Information};
}
// Covers an input whose folder is missing and also one whose label cannot be decoded; a failed
// read has its own text with the system's reason.
Message NotAccessible(const std::string& path) {
  return {path + " is not Accessible", "ERROR", MessageIcon::Information};
}

// A report that cannot be written names it with the system's reason.
Message NotWritten(const std::string& path, const std::string& reason) {
  return {path + " could not be written: " + reason, "ERROR", MessageIcon::Information};
}

// One Generate Report: the input and the report in a fresh folder, typed into the tab's boxes.
struct Report {
  // Declared first because input and report are initialised from it. It is also destroyed last,
  // after the bench whose state may still hold files in the folder open.
  TempDir dir;
  TestBench bench;
  // Refers into this object's own bench. TempDir cannot be copied, so neither can a Report, and
  // the reference cannot end up pointing into another one's bench.
  varnex::RunState& state = bench.state;
  // The "DotSegments" case below spells this name out again; change both together.
  std::string input = dir.File("file0001.dat");
  std::string report = dir.File("report.txt");

  // Passes both paths through the change handlers on each call, so a test may alter input or
  // report between runs. It writes no input file: the run meets whatever is on disk.
  void Run() {
    varnex::OnInputPathChanged(state, input);
    varnex::OnReportPathChanged(state, report);
    ModTaxil::RunTaxilReport(state);
  }
  // Replaces the whole input before running, so a second call in the same Report starts from the
  // new bytes but keeps the window and run state of the first.
  void Run(const std::string& fileBytes) {
    WriteFileBytes(input, fileBytes);
    Run();
  }
  // Gives an empty string both for an empty report and for one that cannot be read; tests that
  // need to tell them apart ask fs::exists.
  std::string Written() const { return ReadFileBytes(report); }
  // Messages pile up over the runs of one Report, so a test with two runs expects those of both,
  // in order.
  const std::vector<Message>& messages() const { return bench.port.messages; }
  // The input is released: nothing keeps it open, so it can be moved away.
  bool InputReleased() const { return !state.inputFileNo.is_open(); }
};

// With the default spec the records are followed by an end marker; tests of a file without one
// pass a spec with endMarker off.
std::string Taxil(const std::vector<TaxilRecordSpec>& records, TaxilFileSpec spec = {}) {
  return BuildTaxilFile(spec, records);
}

TEST(TaxilReportTest, WritesTheHeaderBlockTheColumnNamesAndTheRecords) {
  Report run;
  run.Run(Taxil({TaxilRecordSpec{}, TaxilRecordSpec{}}));
  // kNamesLine still carries its own line end, so the "\r\n" after it is the empty line before the
  // records.
  EXPECT_EQ(run.Written(), kHeaderBlock + kNamesLine + "\r\n" + kExampleLine + kExampleLine);
  EXPECT_EQ(run.messages(), std::vector<Message>{Done(2)});
  EXPECT_EQ(run.state.window.lblRpt1, kStatusLine);
  EXPECT_TRUE(run.state.window.cmdVRF1Enabled);
  EXPECT_EQ(run.state.reportType, "Taxil");
  EXPECT_TRUE(run.state.fileOk);
  EXPECT_TRUE(run.state.headerDecoded);
  EXPECT_TRUE(run.InputReleased());
  EXPECT_FALSE(run.state.outputFileNo.is_open());
}

// No records is still a success: the report holds its header and column names, the count is 0 and
// View Report File becomes available.
TEST(TaxilReportTest, FirstRecordThatIsTheEndMarkerGivesZeroRecords) {
  Report run;
  run.Run(Taxil({}));
  EXPECT_EQ(run.Written(), kHeaderBlock + kNamesLine + "\r\n");
  EXPECT_EQ(run.messages(), std::vector<Message>{Done(0)});
  EXPECT_TRUE(run.state.window.cmdVRF1Enabled);
}

TEST(TaxilReportTest, FileWithoutEndMarkerEndsAtItsLastWholeRecord) {
  TaxilFileSpec spec;
  spec.endMarker = false;
  std::string file = Taxil({TaxilRecordSpec{}, TaxilRecordSpec{}, TaxilRecordSpec{}}, spec);
  // Records start at byte 960, so 960 + 2 * 32 + 20 = 1044 bytes keep two whole records and 20
  // bytes of the third, which must be neither written nor counted.
  file.resize(960 + 2 * 32 + 20);
  Report run;
  run.Run(file);
  EXPECT_EQ(run.Written(), kHeaderBlock + kNamesLine + "\r\n" + kExampleLine + kExampleLine);
  // The warning comes after the "DONE" message, not in its place. The outer parentheses are needed
  // because the preprocessor would split the macro's arguments at a comma between braces.
  EXPECT_EQ(run.messages(), (std::vector<Message>{Done(2), NoEndMarkerWarning(run.input)}));
}

// The label decides the header: the prefix names of this file, the date in its year.
TEST(TaxilReportTest, HeaderAndStatusLineComeFromThisFilesLabelAndPrefix) {
  TaxilFileSpec spec;
  // Year 04 and day 0060 give 29 February 2004, as 31 + 29 = 60; in 2005 the same digits would be
  // 1 March. The seconds, 05, show that the report prints them without their leading zero
  // (23:59:5), while the status line leaves them out.
  spec.label = {"E3E7", "04", "0060", "235905", 7};
  spec.prefix.volume = "TAPE-2";
  spec.prefix.idfic = "TX.0042";
  TaxilRecordSpec record;
  record.dayOfYear = "0060";
  Report run;
  // A name left from an earlier run, which this file's prefix must replace.
  run.state.volumeName = "OLD";
  run.Run(Taxil({record}, spec));
  EXPECT_EQ(run.state.window.lblRpt1,
            "Data Type  : Taxil       Taken On  :29-2-2004        Time  :23:59          From "
            "Disk  :A7");
  // The status line writes the date with hyphens, the header block with slashes and a space before
  // the year. The record's date fills its 14 columns, and substr(14) takes the other columns from
  // the default line.
  EXPECT_EQ(run.Written(),
            "REPORT TAKEN   ON               :         29/2/ 2004 \r\n"
            "REPORT TAKEN TIME               :         23:59:5\r\n"
            "VOLUME NAME (VOL)               :         TAPE-2\r\n"
            "FILE NAME (IDFIC)               :         TX.0042          \r\n"
            "REPORT TYPE                     :         Taxil\r\n"
            "REPORT TAKEN FROM DISK          :         A7\r\n"
            "\r\n"
            "\r\n" +
                kNamesLine + "\r\n" + "29/2/2004     " + kExampleLine.substr(14));
}

// The second report is the shorter one, so lines left over from the first three records would show
// at its end.
TEST(TaxilReportTest, SecondRunEmptiesTheReportAndWritesTheNewOne) {
  Report run;
  run.Run(Taxil({TaxilRecordSpec{}, TaxilRecordSpec{}, TaxilRecordSpec{}}));
  run.Run(Taxil({TaxilRecordSpec{}}));
  EXPECT_EQ(run.Written(), kHeaderBlock + kNamesLine + "\r\n" + kExampleLine);
  EXPECT_EQ(run.messages(), (std::vector<Message>{Done(3), Done(1)}));
}

// Files that are not TAXIL files: the message, the report type, the report as it was (it is made
// only for a TAXIL file), and the status line and View Report File as the last good run left
// them.
struct WrongFileCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  std::string bytes;
  const char* reportType;
};

class TaxilWrongFileTest : public ::testing::TestWithParam<WrongFileCase> {};

TEST_P(TaxilWrongFileTest, GivesWrongDataFileAndLeavesTheReportAsItWas) {
  Report run;
  // Sets the window as a good run would leave it; from the start-up state, a run that wrongly
  // reset these values could pass unnoticed.
  run.state.window.lblRpt1 = kStatusLine;
  run.state.window.cmdVRF1Enabled = true;
  WriteFileBytes(run.report, "an earlier report\r\n");
  run.Run(GetParam().bytes);
  EXPECT_EQ(run.messages(), std::vector<Message>{kWrongFile});
  EXPECT_EQ(run.state.reportType, GetParam().reportType);
  EXPECT_FALSE(run.state.fileOk);
  EXPECT_EQ(run.Written(), "an earlier report\r\n");
  EXPECT_EQ(run.state.window.lblRpt1, kStatusLine);
  EXPECT_TRUE(run.state.window.cmdVRF1Enabled);
  EXPECT_TRUE(run.InputReleased());
}

// Without its prefix a detail file is no longer recognised as "Detail Billing" and reports "Un
// Defined".
DetailFileSpec WithoutPrefix() {
  DetailFileSpec spec;
  spec.withPrefix = false;
  return spec;
}

// "NeitherKind" is 4000 bytes, long enough to hold a whole label, so it is refused for its content
// and not its length. "CutInsideTheLabel" keeps the 928 bytes before the label and a single byte
// of it.
INSTANTIATE_TEST_SUITE_P(
    Files, TaxilWrongFileTest,
    ::testing::Values(
        WrongFileCase{"DetailWithPrefix", BuildDetailFile({}, {CallRecordSpec{}}),
                      "Detail Billing"},
        WrongFileCase{"DetailWithoutPrefix", BuildDetailFile(WithoutPrefix(), {CallRecordSpec{}}),
                      "Un Defined"},
        WrongFileCase{"NeitherKind", std::string(4000, '\x5A'), "Un Defined"},
        WrongFileCase{"Empty", "", "Un Defined"},
        WrongFileCase{"CutInsideTheLabel", BuildTaxilFile({}, {}).substr(0, 929), "Un Defined"}),
    [](const ::testing::TestParamInfo<WrongFileCase>& info) { return info.param.name; });

// The prefix names are read for every input, before the label is looked at.
TEST(TaxilReportTest, WrongFileStillGivesItsPrefixNames) {
  DetailFileSpec spec;
  spec.prefix.volume = "DISK-9";
  Report run;
  run.Run(BuildDetailFile(spec, {CallRecordSpec{}}));
  EXPECT_EQ(run.state.volumeName, "DISK-9");
  EXPECT_EQ(run.state.reportType, "Detail Billing");
}

// Run is called without bytes, so the input never exists. Opening it must not create it, and no
// report may appear either.
TEST(TaxilReportTest, MissingInputInAnExistingFolderReadsAsEmptyAndCreatesNoInput) {
  Report run;
  run.Run();
  EXPECT_EQ(run.messages(), std::vector<Message>{kWrongFile});
  EXPECT_EQ(run.state.reportType, "Un Defined");
  EXPECT_FALSE(fs::exists(run.input));
  EXPECT_FALSE(fs::exists(run.report));
}

TEST(TaxilReportTest, EmptyInputPathOpensNothing) {
  Report run;
  run.input.clear();
  run.report.clear();
  // Set to false beforehand so that the check below proves the run sets it to true even though it
  // opens nothing. Both paths are empty, yet one message is expected: the input is checked first
  // and ends the run.
  run.state.fileOk = false;
  run.Run();
  EXPECT_EQ(run.messages(),
            (std::vector<Message>{{"No Input File Selected", "ERROR", MessageIcon::Critical}}));
  EXPECT_TRUE(run.state.fileOk);
  EXPECT_TRUE(fs::is_empty(run.dir.path()));
}

TEST(TaxilReportTest, EmptyReportPathCreatesNoReportAndReleasesTheInput) {
  Report run;
  WriteFileBytes(run.input, Taxil({TaxilRecordSpec{}}));
  run.report.clear();
  run.Run();
  EXPECT_EQ(run.messages(), (std::vector<Message>{{"Please set a valid output File Name",
                                                   "File Name Please", MessageIcon::Information}}));
  EXPECT_TRUE(run.InputReleased());
  // Throws if the move fails, as it can on Windows while a handle is still open. This tests the
  // release on the file itself and not just on the run's state.
  fs::rename(run.input, run.dir.File("moved.dat"));
  // The moved input must be the single entry in the folder, so no report was made under some other
  // name.
  EXPECT_EQ(std::distance(fs::directory_iterator(run.dir.path()), fs::directory_iterator()), 1);
  EXPECT_FALSE(run.state.window.cmdVRF1Enabled);
}

TEST(TaxilReportTest, InputInAMissingFolderIsNotAccessibleAndCreatesNoReport) {
  Report run;
  // The folder "gone" is never created. This is what separates the case from a missing file in an
  // existing folder, which counts as a wrong data file.
  run.input = run.dir.File("gone/file0001.dat");
  run.Run();
  EXPECT_EQ(run.messages(), std::vector<Message>{NotAccessible(run.input)});
  EXPECT_FALSE(fs::exists(run.report));
}

// The report is made after the label was read: the status line shows the input's header.
TEST(TaxilReportTest, ReportInAMissingFolderNamesTheReport) {
  Report run;
  WriteFileBytes(run.input, Taxil({TaxilRecordSpec{}}));
  run.report = run.dir.File("gone/report.txt");
  run.Run();
  EXPECT_EQ(run.messages(),
            std::vector<Message>{NotWritten(run.report, SystemReason(SystemFailure::PathMissing))});
  EXPECT_TRUE(run.InputReleased());
  EXPECT_FALSE(run.state.window.cmdVRF1Enabled);
  EXPECT_EQ(run.state.window.lblRpt1, kStatusLine);
}

// A report that cannot be written: the failure shows when the report is flushed and closed,
// before any "DONE".
TEST(TaxilReportTest, ReportThatCannotBeWrittenNamesTheReportAndShowsNoDone) {
  Report run;
  // On Linux this device opens normally and fails writes with "no space left". With one record
  // there is little to write, so the failure can wait until the close.
  run.report = "/dev/full";
  run.Run(Taxil({TaxilRecordSpec{}}));
  EXPECT_EQ(run.messages(),
            std::vector<Message>{NotWritten("/dev/full", SystemReason(SystemFailure::DiskFull))});
  EXPECT_FALSE(run.state.window.cmdVRF1Enabled);
  EXPECT_TRUE(run.InputReleased());
  EXPECT_FALSE(run.state.outputFileNo.is_open());
}

// Reads of the input past its first MiB fail, as a bad disk's would.
varnex::port::NativeSize FailingPastFirstPiece(varnex::port::NativeHandle handle, void* buffer,
                                               std::size_t count,
                                               varnex::port::NativeOffset offset) {
  // Judged by where a read starts: one that starts within the first piece is passed on whole.
  if (offset >= varnex::InputReader::kChunkSize) {
    // Keeps to pread's contract, -1 with the cause in errno; the message's reason text is made
    // from this code.
    errno = EIO;
    return -1;
  }
  return varnex::port::NativePread(handle, buffer, count, offset);
}

// A read of the input that fails ends the report naming the input, whichever thread read it:
// the report's own, or a worker beside it.
TEST(TaxilReportTest, ReadErrorOfTheInputNamesTheInputAndShowsNoDone) {
  // Both thread settings must end in the same single message.
  for (const int threads : {1, 0}) {
    Report run;
    run.state.threads = threads;
    varnex::port::systemCalls.pread = &FailingPastFirstPiece;
    // 40000 records of 32 bytes are 1,280,000 bytes, more than the 1,048,576 of the first MiB, so
    // at least one read has to start in the failing part.
    run.Run(Taxil(std::vector<TaxilRecordSpec>(40000)));
    // The table of system calls is shared by the whole program, so the real call is put back
    // before any check; otherwise later tests would read through the failing one.
    varnex::port::systemCalls.pread = varnex::port::kSystemCalls.pread;
    const Message notRead{
        run.input + " could not be read: " + SystemReason(SystemFailure::DeviceError), "ERROR",
        MessageIcon::Information};
    EXPECT_EQ(run.messages(), std::vector<Message>{notRead}) << threads;
    EXPECT_FALSE(run.state.window.cmdVRF1Enabled);
    EXPECT_TRUE(run.InputReleased());
  }
}

TEST(TaxilReportTest, LongReportThatCannotBeWrittenStopsWithoutDone) {
  Report run;
  run.report = "/dev/full";
  // 4000 lines of 112 columns and a line end come to about 456,000 bytes, so the failure can show
  // while records are still being written and not just at the close.
  run.Run(Taxil(std::vector<TaxilRecordSpec>(4000)));
  EXPECT_EQ(run.messages(),
            std::vector<Message>{NotWritten("/dev/full", SystemReason(SystemFailure::DiskFull))});
  EXPECT_FALSE(run.state.window.cmdVRF1Enabled);
}

TEST(TaxilReportTest, LabelTimeThatIsNotDecimalFailsWithAnEmptyReport) {
  TaxilFileSpec spec;
  spec.label.time = "1A0000";
  Report run;
  // A marker text: the header fails to decode before the status line is set, so it must still be
  // there afterwards.
  run.state.window.lblRpt1 = "last status";
  run.Run(Taxil({TaxilRecordSpec{}}, spec));
  EXPECT_EQ(run.messages(), std::vector<Message>{NotAccessible(run.input)});
  EXPECT_EQ(run.Written(), "");
  EXPECT_EQ(run.state.window.lblRpt1, "last status");
  EXPECT_FALSE(run.state.window.cmdVRF1Enabled);
  EXPECT_TRUE(run.InputReleased());
}

// The report path naming the input itself, however spelled, is refused before the report is
// created: the input keeps every byte.
struct SameFileCase {
  const char* name;
  // A plain function pointer, so the lambdas below cannot capture and get the folder and input as
  // arguments. An empty result means that the spelling cannot be made on this system, and the test
  // is skipped.
  std::string (*reportFor)(const TempDir& dir, const std::string& input);
};

class TaxilSameFileTest : public ::testing::TestWithParam<SameFileCase> {};

TEST_P(TaxilSameFileTest, RefusesToOverwriteTheInput) {
  Report run;
  const std::string bytes = Taxil({TaxilRecordSpec{}});
  // The input must exist before reportFor runs, since a hard link needs an existing file. That is
  // also why the run below is the one without bytes.
  WriteFileBytes(run.input, bytes);
  run.report = GetParam().reportFor(run.dir, run.input);
  if (run.report.empty())
    GTEST_SKIP() << "no symbolic link can be made here (Wine makes none)";
  run.Run();
  EXPECT_EQ(run.messages(),
            (std::vector<Message>{{run.report + " is the input file; choose another output file",
                                   "ERROR", MessageIcon::Critical}}));
  EXPECT_EQ(ReadFileBytes(run.input), bytes);
  EXPECT_TRUE(run.InputReleased());
  EXPECT_FALSE(run.state.window.cmdVRF1Enabled);
}

INSTANTIATE_TEST_SUITE_P(
    Spellings, TaxilSameFileTest,
    ::testing::Values(SameFileCase{"SamePath",
                                   [](const TempDir&, const std::string& input) { return input; }},
                      SameFileCase{"DotSegments",
                                   [](const TempDir& dir, const std::string&) {
                                     // The folder must really exist, because POSIX systems look up
                                     // "sub" before they follow the "..".
                                     fs::create_directory(dir.path() / "sub");
                                     return dir.File("sub/../file0001.dat");
                                   }},
                      SameFileCase{"SymbolicLink",
                                   [](const TempDir& dir, const std::string& input) {
                                     std::error_code error;
                                     // The error_code form turns a refused link into a skipped
                                     // test; the hard link below uses the throwing form, so a
                                     // failure there fails the test.
                                     fs::create_symlink(input, dir.path() / "link.txt", error);
                                     return error ? "" : dir.File("link.txt");
                                   }},
                      SameFileCase{"HardLink",
                                   [](const TempDir& dir, const std::string& input) {
                                     // A hard link is a second name of equal rank: neither tidying
                                     // the path nor following links leads back to the input, so
                                     // this case passes only if the files themselves are compared.
                                     fs::create_hard_link(input, dir.path() / "hard.txt");
                                     return dir.File("hard.txt");
                                   }}),
    [](const ::testing::TestParamInfo<SameFileCase>& info) { return info.param.name; });

TEST(TaxilReportTest, LaterFailedRunLeavesViewReportFileEnabled) {
  Report run;
  run.Run(Taxil({TaxilRecordSpec{}}));
  // Same Report, so the state of the good run carries over; the earlier report can still be viewed
  // after this run fails.
  run.input = run.dir.File("missing/file.dat");
  run.Run();
  EXPECT_EQ(run.messages(), (std::vector<Message>{Done(1), NotAccessible(run.input)}));
  EXPECT_TRUE(run.state.window.cmdVRF1Enabled);
  EXPECT_EQ(run.state.window.lblRpt1, kStatusLine);
}

// View Report File opens the path in the box at the moment of the click, and a viewer that
// cannot start is told in an information box with the application's title.
TEST(TaxilReportTest, ViewReportFileOpensTheReportPathOfTheMomentOfTheClick) {
  Report run;
  run.Run(Taxil({TaxilRecordSpec{}}));
  // Changed after the run to a file that was never written: the viewer is given the path in the
  // box, not the path of the last report.
  varnex::OnReportPathChanged(run.state, run.dir.File("other report.txt"));
  ModTaxil::ViewReportFile(run.state);
  // The port records the path even when the viewer does not start, so two equal paths are expected
  // but just one message, from this second click.
  run.bench.port.viewerStarts = false;
  ModTaxil::ViewReportFile(run.state);
  EXPECT_EQ(run.bench.port.viewerPaths,
            (std::vector<std::string>{run.dir.File("other report.txt"),
                                      run.dir.File("other report.txt")}));
  EXPECT_EQ(run.messages(),
            (std::vector<Message>{
                Done(1),
                {"No program to show " + run.dir.File("other report.txt") + " was found", "",
                 MessageIcon::Information}}));
}

}  // namespace
