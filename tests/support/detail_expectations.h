// What a detail-billing run writes for the builder's synthetic files, spelled out for the tests
// that compare whole output files: the header block of the builder's default label (taken
// 3 May 2005 at 09:30:15 from disk A1) and the record lines of calls that differ from the
// builder's default call only in their calling number and their day of the year.
#pragma once

#include <string>
#include <vector>

#include "core/run_state.h"
#include "support/temp_dir.h"
#include "switch_files/switch_file_builder.h"

namespace varnex::testing {

// The header block with the builder's prefix names, or "Un Known" for a file without prefix.
std::string ExpectedHeaderBlock(bool withPrefix);
// The column-name line of the start-up fields 4, 5, 6, 8, 12, 13, 14, 15 and its empty line.
std::string ExpectedColumnNames();

// A call of seven calling-number digits on a day of the year (four BCD digits), and the record
// date it shows against the default label ("2005-5-1" for day 0121).
struct SimpleCall {
  std::string calling;  // seven digits
  std::string day;      // four BCD digits
  std::string date;     // the record date text
  switch_files::CallRecordSpec Spec() const;
  // The record line with the start-up fields, fixed-width or delimited by `delimiter`.
  std::string Line(bool delimited, const std::string& delimiter = ",") const;
  // The record date as the tools' forms write it, "2005-05-01", and the CSV row of the start-up
  // fields.
  std::string IsoDate() const;
  std::string CsvLine() const;
};

// What varnex-cli prints for the builder's default label with its prefix: the six Basic
// Information rows, and the status line (lblRpt) of the run.
extern const std::string kDefaultBasicInfoRows;
extern const std::string kDefaultStatusLine;

// Five calls on 1, 1, 2, 1 and 2 May 2005; calls 1, 2 and 4 are from numbers 2345...
extern const std::vector<SimpleCall> kFiveCalls;

// The line varnex-cli prints before the lines of each input of a command with several inputs:
// "==> INPUT <==\n".
std::string InputNameLine(const std::string& input);

// The summary line of a finished extraction as varnex-cli prints it, with "#" for the seconds.
std::string SummaryLine(long long total);
// varnex-cli output with the summary's seconds as "#": the run's time is not the tests' business.
std::string WithoutSeconds(const std::string& out);

// The calls of `calls` picked by 0-based index.
std::vector<switch_files::CallRecordSpec> Specs(const std::vector<SimpleCall>& calls);
// A detail file of `spec` holding the calls and the end-of-data record.
std::string CallsFile(const std::vector<SimpleCall>& calls,
                      const switch_files::DetailFileSpec& spec = {});
// A file of the builder's default label holding the five calls and the end-of-data record.
std::string FiveCallsFile();
// A whole output file: the head (header block and column names) unless delimited, then the
// lines of the calls picked by index.
std::string ExpectedFile(bool withPrefix, bool delimited, const std::vector<SimpleCall>& calls,
                         const std::vector<int>& picked);

// Where a Multi File run of an input in `dir` makes its output folder `name` (D-M-YY_FDTIL): in
// `dir` itself, or on Windows at the root of the drive `dir` is on.
std::string OutputFolderIn(const TempDir& dir, const std::string& name);

}  // namespace varnex::testing
