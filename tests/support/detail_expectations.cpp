/*
 * Builds switch files for tests together with the output expected from them. A SimpleCall is the
 * common source: Spec turns it into an input record and Line into the line that record should
 * produce, while CallsFile and ExpectedFile do the same for whole files. Spec sets only the
 * calling number and the day, so the other values written out in Line have to agree with the
 * defaults of CallRecordSpec. Console texts end lines with "\n", output file texts with "\r\n".
 */
#include "support/detail_expectations.h"

#include <regex>
#include <string_view>

#include "core/text_writer.h"

namespace varnex::testing {
namespace {

// Fields from zone starts (14 columns), nothing after the last.
std::string Zoned(const std::vector<std::string>& fields) {
  // Each field starts on a multiple of 14, so its own length is enough to find the next zone.
  // "2005-5-1" gets 6 spaces, and an 18-character number gets 10 and fills two zones. A field of
  // exactly 14 characters gets 14 more spaces, never none.
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    line += fields[i];
    if (i + 1 < fields.size())
      line.append(14 - fields[i].size() % 14, ' ');
  }
  return line + "\r\n";
}

}  // namespace

// The spaces after ".DAT" belong to the file name, which is 17 characters long; trimming them
// breaks the comparison.
const std::string kDefaultBasicInfoRows =
    "Report Taken On: 3/5/2005\nReport Taken Time: 9:30:15\nVolume Name: VOL001\n"
    "File Name (IDFIC): FDTIL.0001.DAT   \nReport Type: Detail Billing\n"
    "Report Taken From: A1\n";
const std::string kDefaultStatusLine =
    "Type  : Detail Billing >-< Date : 3-5-2005 >-< Time : 9:30 >-< Disk  : A1 >\n";

// The date is written out, not computed, so it must fit the day of the year: in 2005 day 121 is 1
// May and day 122 is 2 May. The days are interleaved on purpose of grouping: calls 0, 1 and 3 fall
// on the first day, 2 and 4 on the second.
const std::vector<SimpleCall> kFiveCalls = {{"2345001", "0121", "2005-5-1"},
                                            {"2345002", "0121", "2005-5-1"},
                                            {"7777003", "0122", "2005-5-2"},
                                            {"2345004", "0121", "2005-5-1"},
                                            {"7777005", "0122", "2005-5-2"}};

std::string InputNameLine(const std::string& input) {
  return "==> " + input + " <==\n";
}

// The # stands for the seconds, which differ between runs; output has to pass through
// WithoutSeconds before it is compared with this line.
std::string SummaryLine(long long total) {
  return "Data Extraction Completed: Successfully Done.   Total " + std::to_string(total) +
         "   Records have been Written in # Secs\n";
}

std::string WithoutSeconds(const std::string& out) {
  static const std::regex seconds("Written in [0-9-]+ Secs");
  return std::regex_replace(out, seconds, "Written in # Secs");
}

std::string ExpectedHeaderBlock(bool withPrefix) {
  const std::string volume = withPrefix ? "VOL001" : "Un Known";
  const std::string idfic = withPrefix ? "FDTIL.0001.DAT   " : "Un Known";
  return "REPORT TAKEN   ON               :         3/5/ 2005 \r\n"
         "REPORT TAKEN TIME               :         9:30:15\r\n"
         "VOLUME NAME (VOL)               :         " +
         volume +
         "\r\n"
         "FILE NAME (IDFIC)               :         " +
         idfic +
         "\r\n"
         "REPORT TYPE                     :         Detail Billing\r\n"
         "REPORT TAKEN FROM DISK          :         A1\r\n"
         "\r\n"
         "\r\n";
}

std::string ExpectedColumnNames() {
  // "DIALLED_DIGITS" fills its zone exactly and so takes two. Unlike the lines from Zoned, the
  // last name is padded as well.
  return "DATE          TIME          CALLIN_ID     DIALLED_DIGITS              DURATION      "
         "UNITS         OTGP_ID       ITGP_ID       \r\n"
         "\r\n";
}

switch_files::CallRecordSpec SimpleCall::Spec() const {
  switch_files::CallRecordSpec spec;
  // Seven digits and three fillers make up the ten digits of the number's field; Line expects
  // those fillers as spaces, or gone when delimited.
  spec.callingNumber = calling + "FFF";
  spec.dayOfYear = day;
  return spec;
}

std::string SimpleCall::Line(bool delimited, const std::string& delimiter) const {
  if (delimited) {
    const std::string d = delimiter;
    return date + d + "09:30:05" + d + calling + d + "0442345678" + d + "120" + d + "3" + d +
           "0012" + d + "1234\r\n";
  }
  return Zoned(
      {date, "09:30:05", calling + "   ", "0442345678        ", "120", "3", "0012", "1234      "});
}

// "2005-5-1" has its dashes at 4 and 6 and gives "2005-05-01"; parts that already have two digits
// stay as they are.
std::string SimpleCall::IsoDate() const {
  // Y-M-D: the year as it is, the month and the day with two digits each.
  const std::size_t month = date.find('-');
  const std::size_t day = date.find('-', month + 1);
  const auto twoDigits = [](const std::string& part) {
    return part.size() == 1 ? "0" + part : part;
  };
  return date.substr(0, month + 1) + twoDigits(date.substr(month + 1, day - month - 1)) + "-" +
         twoDigits(date.substr(day + 1));
}

std::string SimpleCall::CsvLine() const {
  // Works because the delimited line starts with the date exactly as stored, so cutting off its
  // length leaves the rest.
  return IsoDate() + Line(true).substr(date.size());
}

std::vector<switch_files::CallRecordSpec> Specs(const std::vector<SimpleCall>& calls) {
  std::vector<switch_files::CallRecordSpec> specs;
  for (const SimpleCall& call : calls)
    specs.push_back(call.Spec());
  return specs;
}

std::string CallsFile(const std::vector<SimpleCall>& calls,
                      const switch_files::DetailFileSpec& spec) {
  std::vector<switch_files::CallRecordSpec> records = Specs(calls);
  // The end record goes in here, so callers pass only real calls; an empty list gives a file with
  // nothing but that record.
  records.push_back(switch_files::CallRecordSpec::EndOfData());
  return switch_files::BuildDetailFile(spec, records);
}

std::string FiveCallsFile() {
  return CallsFile(kFiveCalls);
}

// The numbers in picked are unchecked indexes into calls, and their order is the order of the
// lines.
std::string ExpectedFile(bool withPrefix, bool delimited, const std::vector<SimpleCall>& calls,
                         const std::vector<int>& picked) {
  std::string text = delimited ? "" : ExpectedHeaderBlock(withPrefix) + ExpectedColumnNames();
  for (const int i : picked)
    text += calls[static_cast<std::size_t>(i)].Line(delimited);
  return text;
}

std::string OutputFolderIn(const TempDir& dir, const std::string& name) {
#ifdef _WIN32
  // On Windows the folder is expected at the root of the drive that holds the test directory, not
  // inside the directory.
  return port::TextOf(dir.path().root_path() / port::PathOf(name));
#else
  return dir.File(name);
#endif
}

}  // namespace varnex::testing
