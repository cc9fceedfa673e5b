#include "cli/batch.h"

#include <filesystem>
#include <system_error>

#include "core/field_codecs.h"

namespace varnex::cli {

void Batch::Count(Outcome outcome, std::int64_t linesWritten) {
  ++(RanToItsEnd(outcome) ? converted_ : failed_);
  if (outcome == Outcome::Warned)
    ++warned_;
  lines_ += linesWritten;
}

int Batch::ExitStatus() const {
  if (failed_ > 0)
    return 1;
  return warned_ > 0 ? 3 : 0;
}

std::string Batch::TotalsLine() const {
  return "Totals: " + DecimalText(converted_) + " inputs converted, " + DecimalText(failed_) +
         " failed, " + DecimalText(lines_) + " record lines written";
}

std::string NormalPath(const std::string& path) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error)
    absolute = path;
  return absolute.lexically_normal().string();
}

std::string ReportPathFor(const std::string& reportDir, const std::string& input) {
  std::filesystem::path name = std::filesystem::path(input).filename();
  name.replace_extension(".txt");
  return (std::filesystem::path(reportDir) / name).string();
}

std::string DetailSummaryLine(const RunState& state) {
  return "Summary: " + DecimalText(state.blockCount) + " blocks, " +
         DecimalText(state.recordsRead) + " records read, " + DecimalText(state.recordCount) +
         " lines written, " + DecimalText(state.recordsNotSelected) + " not selected, " +
         DecimalText(state.recordsBlank) + " blank, " +
         (state.endOfData ? "end-of-data record met" : "end-of-data record not met");
}

std::string TaxilSummaryLine(const RunState& state) {
  return "Summary: " + DecimalText(state.taxilRecordsWritten) + " records written, " +
         DecimalText(state.taxilRecordsBlank) + " blank, " +
         (state.taxilEndMarkerMet ? "end marker met" : "end marker not met");
}

}  // namespace varnex::cli
