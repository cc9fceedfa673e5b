// The file label: identification at offset 928, then 0, the header values and prefix names it
// yields, and the messages of a TAXIL file, a file of neither kind, a bad time and a read error.
#include "label/file_label.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "detail/extraction_request.h"
#include "port/system_calls.h"
#include "support/failing_pread.h"
#include "support/recording_port.h"
#include "support/system_reason.h"
#include "support/temp_dir.h"
#include "switch_files/switch_file_builder.h"

namespace varnex {
namespace {

using switch_files::BuildDetailFile;
using switch_files::BuildTaxilFile;
using switch_files::BytesOfHex;
using switch_files::CallRecordSpec;
using switch_files::DetailFileSpec;
using switch_files::LabelSpec;
using switch_files::TaxilFileSpec;
using switch_files::TaxilRecordSpec;
using testing::FailingPread;
using testing::Message;
using testing::TempDir;
using testing::TestBench;
using testing::WriteFileBytes;

// The text is the same as in kWrongFileMessage, so only the empty title and the missing icon tell
// the two apart. A comparison of the text alone would not notice one shown in place of the other.
const Message kTaxilMessage{"File You have Selected is not a Detail Bill File", "",
                            MessageIcon::None};
const Message kWrongFileMessage{"File You have Selected is not a Detail Bill File",
                                "WRONG DATA FILE", MessageIcon::Critical};
// Expected both for a time pair that is not decimal and for a day of the year that is too large.
const Message kDateMessage{
    "Error during Date Extraction.  The Data File may not be a valid DETAIL BILL File",
    "ERROR During Data Extraction", MessageIcon::Information};

// The header values a decoding writes, to compare what changed and what was kept.
struct Header {
  int year;
  int dayOfYear;
  int month;
  std::int64_t day;
  int hour, minute, second;
  std::string fromDisk, volumeName, idficName;
  // Compares each member, so a case fails when a value that should have been kept changes, as well
  // as when a decoded one is wrong.
  bool operator==(const Header&) const = default;
};

// Lets GoogleTest print a failed comparison in readable form. The brackets around the two names
// make their trailing spaces visible, which count in the comparison.
std::ostream& operator<<(std::ostream& out, const Header& h) {
  return out << h.year << " day " << h.dayOfYear << " (" << h.month << "/" << h.day << ") "
             << h.hour << ":" << h.minute << ":" << h.second << " " << h.fromDisk << " ["
             << h.volumeName << "] [" << h.idficName << "]";
}

Header HeaderOf(const RunState& s) {
  // The values are matched to Header's members by position, so this list must follow the
  // declaration order. Swapping two of the int fields would still compile and would compare the
  // wrong values.
  return {s.takenYear,   s.takenDayOfYear, s.takenMonth, s.takenDay,   s.takenHour,
          s.takenMinute, s.takenSecond,    s.fromDisk,   s.volumeName, s.idficName};
}

// With `withPrefix` false the label stands at offset 0 instead of 928, and there are no prefix
// names to read.
DetailFileSpec WithLabel(LabelSpec label, bool withPrefix = true) {
  DetailFileSpec spec;
  spec.withPrefix = withPrefix;
  spec.label = std::move(label);
  return spec;
}

std::string DetailFile(const DetailFileSpec& spec) {
  return BuildDetailFile(spec, {CallRecordSpec{}});
}

// Replaces the bytes at a 0-based offset.
std::string Patched(std::string file, std::size_t offset, const std::string& bytes) {
  // The file keeps its size as long as the bytes fit inside it. Bytes reaching past the end would
  // lengthen it, and an offset beyond the end makes std::string throw.
  file.replace(offset, bytes.size(), bytes);
  return file;
}

// One RunState lives through a whole test, so a second Decode starts from the values the first one
// left. The tests of kept values depend on this.
class FileLabelTest : public ::testing::Test {
 protected:
  // Writes `bytes` as the input file, opens it and decodes its header.
  Status Decode(const std::string& bytes) {
    WriteFileBytes(path, bytes);
    state.inputPath = path;
    EXPECT_TRUE(state.inputFileNo.Open(path).ok());
    // The status is held back so that the file is closed on failure too, and the next Decode can
    // open the path again.
    const Status status = DecodeDetailHeader(state);
    state.inputFileNo.Close();
    return status;
  }
  // Decodes a file and forgets its messages, to start a case from a known header.
  void DecodeEarlier(const LabelSpec& label) {
    // A failed ASSERT leaves only this function, not the test that called it; the test would then
    // go on from an unknown header.
    ASSERT_TRUE(Decode(DetailFile(WithLabel(label))).ok());
    ASSERT_TRUE(state.fileOk);
    port.messages.clear();
  }

  TempDir dir;
  // Members are initialised in declaration order: `dir` must stay above `path`, and `bench` above
  // the two references into it.
  std::string path = dir.File("file0001.dat");
  TestBench bench;
  testing::RecordingPort& port = bench.port;
  RunState& state = bench.state;
};

TEST_F(FileLabelTest, DecodesAPrefixFileOfThirdMay2005) {
  ASSERT_TRUE(Decode(DetailFile(DetailFileSpec{})).ok());
  EXPECT_EQ(state.reportType, "Detail Billing");
  EXPECT_TRUE(state.fileOk);
  EXPECT_EQ(state.headerOffset, 928);
  EXPECT_EQ(state.blockExtra, 4);
  // The 32 label bytes in hex: the type code C6C4 first, the year 05 at byte 5, the day 0123 at
  // bytes 6 and 7, the time 093015 at bytes 8 to 10 and the disk 01 at byte 18.
  EXPECT_EQ(state.labelHex, "C6C4000001050123093015000000000000000100000000000000000000000000");
  // January to April of 2005 have 120 days, so day 123 is 3 May.
  EXPECT_EQ(HeaderOf(state),
            (Header{2005, 123, 5, 3, 9, 30, 15, "A1", "VOL001", "FDTIL.0001.DAT   "}));
  EXPECT_TRUE(port.messages.empty());
}

TEST_F(FileLabelTest, LabelAtZeroOnlyHasUnknownNames) {
  ASSERT_TRUE(Decode(DetailFile(WithLabel(LabelSpec{}, false))).ok());
  EXPECT_EQ(state.reportType, "Detail Billing");
  EXPECT_TRUE(state.fileOk);
  EXPECT_EQ(state.headerOffset, 0);
  EXPECT_EQ(state.blockExtra, 0);
  EXPECT_EQ(HeaderOf(state), (Header{2005, 123, 5, 3, 9, 30, 15, "A1", "Un Known", "Un Known"}));
  EXPECT_TRUE(port.messages.empty());
}

TEST_F(FileLabelTest, LabelAt928WinsOverALabelAtZero) {
  LabelSpec atZero;
  atZero.year = "77";
  // Overwrites the start of the prefix with a second valid label. Had that one been used, the year
  // would be 2077 and the names "Un Known".
  const std::string file = Patched(DetailFile(DetailFileSpec{}), 0, atZero.Bytes("000001"));
  ASSERT_TRUE(Decode(file).ok());
  EXPECT_EQ(state.headerOffset, 928);
  EXPECT_EQ(state.takenYear, 2005);
  EXPECT_EQ(state.volumeName, "VOL001");
}

// A Taxil label is not a failure of the decoding: the status is ok and the header values are
// filled in, while the message and a false `fileOk` reject the file. Day 64 of 2005 is 59 days of
// January and February plus 5, so 5 March.
TEST_F(FileLabelTest, TaxilLabelShowsTheUntitledMessageAndDecodesTheHeader) {
  ASSERT_TRUE(Decode(BuildTaxilFile(TaxilFileSpec{}, {TaxilRecordSpec{}})).ok());
  EXPECT_EQ(port.messages, std::vector<Message>{kTaxilMessage});
  EXPECT_EQ(state.reportType, "Taxil");
  EXPECT_FALSE(state.fileOk);
  EXPECT_EQ(state.headerOffset, 928);
  EXPECT_EQ(state.blockExtra, 4);
  EXPECT_EQ(HeaderOf(state),
            (Header{2005, 64, 3, 5, 9, 7, 30, "A1", "VOL001", "FDTIL.0001.DAT   "}));
}

TEST_F(FileLabelTest, TaxilLabelAt928EndsTheSearchBeforeADetailLabelAtZero) {
  LabelSpec taxil;
  taxil.typeCode = "E3E7";
  // Both offsets hold a recognised type code here, so the result shows that the search takes the
  // first match at 928 and does not prefer a detail label.
  const std::string file = Patched(DetailFile(WithLabel(taxil)), 0, LabelSpec{}.Bytes("000001"));
  ASSERT_TRUE(Decode(file).ok());
  EXPECT_EQ(port.messages, std::vector<Message>{kTaxilMessage});
  EXPECT_EQ(state.reportType, "Taxil");
  EXPECT_EQ(state.headerOffset, 928);
}

TEST_F(FileLabelTest, TaxilLabelAtZeroOnly) {
  LabelSpec taxil;
  taxil.typeCode = "E3E7";
  ASSERT_TRUE(Decode(DetailFile(WithLabel(taxil, false))).ok());
  EXPECT_EQ(port.messages, std::vector<Message>{kTaxilMessage});
  EXPECT_EQ(state.reportType, "Taxil");
  EXPECT_FALSE(state.fileOk);
  EXPECT_EQ(state.headerOffset, 0);
  EXPECT_EQ(state.blockExtra, 0);
  EXPECT_EQ(state.volumeName, "Un Known");
  EXPECT_EQ(state.takenYear, 2005);
}

TEST_F(FileLabelTest, FileOfNeitherKindKeepsTheEarlierHeader) {
  LabelSpec earlier;
  earlier.year = "99";
  earlier.dayOfYear = "0200";
  earlier.time = "112233";
  earlier.disk = 7;
  DecodeEarlier(earlier);
  const Header before = HeaderOf(state);
  // Values unlike the builder's defaults, so that a kept header cannot be mistaken for a newly
  // decoded one. Day 200 less the 181 days up to June gives 19 July.
  ASSERT_EQ(before, (Header{2099, 200, 7, 19, 11, 22, 33, "A7", "VOL001", "FDTIL.0001.DAT   "}));

  // With 929 bytes, offset 928 is the last one, so just the first half of the two-byte type code
  // fits.
  const std::string shortType(929, '\0');
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"zeros", std::string(4096, '\0')},
      {"empty", ""},
      {"ends inside the type code at 0", BytesOfHex("C6")},
      {"ends inside the type code at 928", Patched(shortType, 928, BytesOfHex("C6"))},
      {"other type code", DetailFile(WithLabel(LabelSpec{"C6C5"}, false))},
  };
  for (const auto& c : cases) {
    port.messages.clear();
    // Set to true before each case, so that the false expected below must come from this decoding
    // and not from the case before.
    state.fileOk = true;
    ASSERT_TRUE(Decode(c.bytes).ok()) << c.name;
    EXPECT_EQ(port.messages, std::vector<Message>{kWrongFileMessage}) << c.name;
    EXPECT_EQ(state.reportType, "Un Defined") << c.name;
    EXPECT_FALSE(state.fileOk) << c.name;
    EXPECT_EQ(state.headerOffset, 0) << c.name;
    EXPECT_EQ(state.blockExtra, 0) << c.name;
    EXPECT_EQ(HeaderOf(state), before) << c.name;
  }
  // The label last read is the one at offset 0.
  EXPECT_EQ(state.labelHex, "C6C5000001050123093015000000000000000100000000000000000000000000");
}

// The digits are read as a number up to the first character that cannot belong to it: 0A gives 0,
// 01A5 gives 1 and A123 gives 0. An E is an exponent, so 3E04 is 30000. Days past the end of the
// year are not rejected: they give month 13 and the day less the 334 days before December, so 366
// becomes 32 and 30000 becomes 29666. Day 0 stays day 0 of January.
TEST_F(FileLabelTest, DecodesYearDayAndDiskDigits) {
  const struct {
    const char* year;
    const char* dayOfYear;
    int takenYear;
    int takenDayOfYear;
    int month;
    int day;
  } cases[] = {
      {"99", "0123", 2099, 123, 5, 3}, {"0A", "0123", 2000, 123, 5, 2},
      {"04", "0060", 2004, 60, 2, 29}, {"05", "0060", 2005, 60, 3, 1},
      {"05", "01A5", 2005, 1, 1, 1},   {"05", "0366", 2005, 366, 13, 32},
      {"05", "0000", 2005, 0, 1, 0},   {"05", "3E04", 2005, 30000, 13, 29666},
      {"05", "A123", 2005, 0, 1, 0},
  };
  for (const auto& c : cases) {
    LabelSpec label;
    label.year = c.year;
    label.dayOfYear = c.dayOfYear;
    port.messages.clear();
    ASSERT_TRUE(Decode(DetailFile(WithLabel(label))).ok());
    EXPECT_TRUE(port.messages.empty()) << c.year << " " << c.dayOfYear;
    EXPECT_TRUE(state.fileOk) << c.year << " " << c.dayOfYear;
    EXPECT_EQ(state.takenYear, c.takenYear) << c.year;
    EXPECT_EQ(state.takenDayOfYear, c.takenDayOfYear) << c.dayOfYear;
    EXPECT_EQ(state.takenMonth, c.month) << c.year << " " << c.dayOfYear;
    EXPECT_EQ(state.takenDay, c.day) << c.year << " " << c.dayOfYear;
  }

  const struct {
    int byte18;
    const char* fromDisk;
  } disks[] = {{0x01, "A1"}, {0x0C, "AC"}, {0x5C, "AC"}, {0xF3, "A3"}, {0x00, "A0"}};
  for (const auto& d : disks) {
    // The disk is byte 18 of the label at 928. Only the low half of the byte counts: 5C and 0C
    // both give "AC", and F3 gives "A3".
    const std::string file = Patched(DetailFile(DetailFileSpec{}), 928 + 18,
                                     std::string(1, static_cast<char>(d.byte18)));
    ASSERT_TRUE(Decode(file).ok());
    EXPECT_EQ(state.fromDisk, d.fromDisk) << d.byte18;
  }
}

TEST_F(FileLabelTest, PrefixNamesKeepTheirLengthsWhateverTheBytes) {
  std::string file = DetailFile(DetailFileSpec{});
  // C1, C2 and F9 become A, B and 9, while 81, 40 and E1 each become a space, so six bytes still
  // give six characters.
  file = Patched(file, 600, BytesOfHex("C1C28140E1F9"));
  // Clears all 17 bytes first; otherwise the end of the builder's own name would remain behind the
  // nine bytes written next. The zero bytes come out as the eight trailing spaces.
  file = Patched(file, 682, std::string(17, '\0'));
  file = Patched(file, 682, BytesOfHex("C6C4E3C9D30560F0F1"));
  ASSERT_TRUE(Decode(file).ok());
  EXPECT_EQ(state.volumeName, "AB   9");
  EXPECT_EQ(state.idficName, "FDTIL.-01        ");

  WriteFileBytes(path, file);
  ASSERT_TRUE(state.inputFileNo.Open(path).ok());
  // The offset passed in decides, not the file: this file does have a prefix, yet offset 0 gives
  // the unknown names, and 928 reads them again.
  ASSERT_TRUE(ReadPrefixNames(state, 0).ok());
  EXPECT_EQ(state.volumeName, "Un Known");
  EXPECT_EQ(state.idficName, "Un Known");
  ASSERT_TRUE(ReadPrefixNames(state, 928).ok());
  EXPECT_EQ(state.volumeName, "AB   9");
}

// Hour, minute and second are decoded in turn, and the first bad pair leaves itself and the later
// ones as they were. After 11:22:33, the time 091A15 gives 9:22:33. Year, day, disk and names are
// still decoded, and the status stays ok.
TEST_F(FileLabelTest, TimePairThatIsNotDecimalStopsTheTimeAndMarksTheFile) {
  const struct {
    const char* time;
    int hour, minute, second;
  } cases[] = {
      {"1A3015", 11, 22, 33},
      {"091A15", 9, 22, 33},
      {"09301A", 9, 30, 33},
      {"FFFFFF", 11, 22, 33},
  };
  for (const auto& c : cases) {
    LabelSpec earlier;
    earlier.time = "112233";
    DecodeEarlier(earlier);
    LabelSpec label;
    label.year = "06";
    label.dayOfYear = "0032";
    label.time = c.time;
    label.disk = 2;
    ASSERT_TRUE(Decode(DetailFile(WithLabel(label))).ok());
    EXPECT_EQ(port.messages, std::vector<Message>{kDateMessage}) << c.time;
    EXPECT_FALSE(state.fileOk) << c.time;
    EXPECT_EQ(state.reportType, "Detail Billing") << c.time;
    EXPECT_EQ(HeaderOf(state), (Header{2006, 32, 2, 1, c.hour, c.minute, c.second, "A2", "VOL001",
                                       "FDTIL.0001.DAT   "}))
        << c.time;
  }
}

// 1E05 is 100000 and 9D04 is 90000, as D marks an exponent too; both are too large, whereas 30000
// is accepted above. Day of the year, month and day then keep their earlier values, here day 200
// or 19 July, but the time and the disk are still decoded.
TEST_F(FileLabelTest, DayOfYearBeyondSixteenBitsIsTreatedLikeABadTime) {
  const struct {
    const char* dayOfYear;
    const char* time;
    int hour, minute, second;
  } cases[] = {
      {"1E05", "093015", 9, 30, 15},
      {"9D04", "093015", 9, 30, 15},
      {"1E05", "0A3015", 11, 22, 33},  // one message for both faults
  };
  for (const auto& c : cases) {
    LabelSpec earlier;
    earlier.dayOfYear = "0200";
    earlier.time = "112233";
    DecodeEarlier(earlier);
    LabelSpec label;
    label.dayOfYear = c.dayOfYear;
    label.time = c.time;
    label.disk = 3;
    ASSERT_TRUE(Decode(DetailFile(WithLabel(label))).ok());
    EXPECT_EQ(port.messages, std::vector<Message>{kDateMessage}) << c.dayOfYear;
    EXPECT_FALSE(state.fileOk) << c.dayOfYear;
    EXPECT_EQ(HeaderOf(state), (Header{2005, 200, 7, 19, c.hour, c.minute, c.second, "A3", "VOL001",
                                       "FDTIL.0001.DAT   "}))
        << c.dayOfYear;
    EXPECT_EQ(port.ends, 0);
  }
}

// Extract Data end to end on the label: what the user sees for files that cannot be decoded.
class ExtractDataLabelTest : public FileLabelTest {
 protected:
  // Sets the path through the handler for a changed input box before the click, since
  // ClickExtractData is given only the state.
  void Request(const std::string& input) {
    OnInputPathChanged(state, input);
    Modmain::ClickExtractData(state);
  }
};

TEST_F(FileLabelTest, IsTaxilFileOnlyForATaxilLabelAt928ThatCanBeRead) {
  WriteFileBytes(path, BuildTaxilFile(TaxilFileSpec{}, {TaxilRecordSpec{}}));
  EXPECT_TRUE(IsTaxilFile(path));
  varnex::port::systemCalls.pread = &FailingPread;
  EXPECT_FALSE(IsTaxilFile(path));
  // The table of system calls is shared by the whole process. Without restoring it here, the
  // checks below would return false because of the failing read and prove nothing about the label.
  varnex::port::systemCalls.pread = varnex::port::kSystemCalls.pread;
  LabelSpec taxil;
  taxil.typeCode = "E3E7";
  WriteFileBytes(path, DetailFile(WithLabel(taxil, false)));
  // Stricter than DecodeDetailHeader, which reports a Taxil label at offset 0 as "Taxil" as well.
  EXPECT_FALSE(IsTaxilFile(path));
  EXPECT_FALSE(IsTaxilFile(dir.File("missing.dat")));
  EXPECT_FALSE(IsTaxilFile(dir.File("missing/file.dat")));
}

TEST_F(ExtractDataLabelTest, ReadErrorOnTheLabelStopsWithTheSystemsReason) {
  WriteFileBytes(path, DetailFile(DetailFileSpec{}));
  varnex::port::systemCalls.pread = &FailingPread;
  Request(path);
  varnex::port::systemCalls.pread = varnex::port::kSystemCalls.pread;
  EXPECT_EQ(port.messages,
            std::vector<Message>({{path + " could not be read: " +
                                       testing::SystemReason(testing::SystemFailure::DeviceError),
                                   "ERROR", MessageIcon::Critical}}));
  // A read error ends the request before the dialog, unlike a wrong file or a bad time, which show
  // a message and then open it.
  EXPECT_TRUE(port.dialogsShown.empty());
  EXPECT_FALSE(state.window.basicInfoOpen);
}

TEST_F(ExtractDataLabelTest, MissingFileInAnExistingFolderReadsAsEmpty) {
  const std::string missing = dir.File("file0009.dat");
  Request(missing);
  EXPECT_EQ(port.messages, std::vector<Message>{kWrongFileMessage});
  ASSERT_EQ(port.dialogsShown.size(), 1u);
  // No header was decoded in this run, so the date and time rows hold just their separators; the
  // report type is the one row with a value.
  EXPECT_EQ(port.dialogsShown[0],
            (std::array<std::string, kBasicInfoRows>{"//", "::", "", "", "Un Defined", ""}));
  // Opening the input must not create it, and the request must leave nothing else in the folder.
  EXPECT_FALSE(std::filesystem::exists(missing));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(ExtractDataLabelTest, EmptyFileShowsTheWrongFileMessageAndTheDialog) {
  WriteFileBytes(path, "");
  Request(path);
  EXPECT_EQ(port.messages, std::vector<Message>{kWrongFileMessage});
  ASSERT_EQ(port.dialogsShown.size(), 1u);
  // Row 4 is the report type.
  EXPECT_EQ(port.dialogsShown[0][4], "Un Defined");
}

TEST_F(ExtractDataLabelTest, BadTimeStillOpensTheDialogWithTheValuesDecodedBeforeIt) {
  LabelSpec label;
  label.time = "0930A5";
  WriteFileBytes(path, DetailFile(WithLabel(label)));
  Request(path);
  EXPECT_EQ(port.messages, std::vector<Message>{kDateMessage});
  ASSERT_EQ(port.dialogsShown.size(), 1u);
  // The pair A5 is not decimal, so the second keeps the 0 of a fresh state while 9 and 30 are
  // shown. The rows are not padded with zeros, and the date runs day, month, year.
  EXPECT_EQ(port.dialogsShown[0],
            (std::array<std::string, kBasicInfoRows>{"3/5/2005", "9:30:0", "VOL001",
                                                     "FDTIL.0001.DAT   ", "Detail Billing", "A1"}));
  EXPECT_FALSE(state.fileOk);
}

}  // namespace
}  // namespace varnex
