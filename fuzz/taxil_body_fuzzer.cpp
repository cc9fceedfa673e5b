// Fuzz target: the TAXIL record body. The first bytes choose the ticked columns, the form (the
// text form, CSV or JSON Lines) and the header year; the rest follows the builder's prefix and
// TAXIL label as the records of the file, block gaps and headers included. The body is written
// into a report in the target's folder, which must then hold the column-name line and the
// empty line (CSV: the header row; JSON Lines: nothing) and one line per record counted, every
// JSON line an object a JSON parser reads.
#include <algorithm>
#include <string>

#include "fuzz_target.h"
#include "support/recording_port.h"
#include "support/temp_dir.h"
#include "switch_files/switch_file_builder.h"
#include "taxil/taxil_body.h"

namespace {

using varnex::fuzz::FuzzCheck;

}  // namespace

VARNEX_FUZZ_TARGET(FuzzTaxilBody) {
  varnex::fuzz::FuzzInput input(data, size);
  varnex::testing::TestBench bench;
  varnex::RunState& state = bench.state;
  const unsigned ticks = input.TakeByte() | static_cast<unsigned>(input.TakeByte()) << 8;
  for (int column = 0; column < varnex::kTaxilColumnCount; ++column) {
    state.window.taxilColumns[column] =
        (ticks >> column & 1) != 0 ? varnex::CheckState::Checked : varnex::CheckState::Unchecked;
  }
  state.toolForm = static_cast<varnex::ToolForm>((ticks >> 10 & 3) % 3);
  state.takenYear = 2000 + input.TakeByte() % 100;

  const varnex::testing::TempDir folder;
  const std::string inputPath = folder.File("taxil0001.dat");
  const std::string reportPath = folder.File("report.txt");
  const varnex::switch_files::TaxilFileSpec spec;
  const std::string head = spec.prefix.Bytes() + spec.label.Bytes("000001");
  varnex::fuzz::WriteInputFile(inputPath, head + std::string(input.Rest()));
  state.inputPath = inputPath;
  FuzzCheck(state.inputFileNo.Open(inputPath).ok(), "the input opens");
  FuzzCheck(state.outputFileNo.Open(reportPath, varnex::TextWriter::Mode::Output).ok(),
            "the report opens");

  std::int64_t written = -1;
  FuzzCheck(ModTaxil::WriteTaxilBody(state, written).ok(), "a readable input makes a body");
  FuzzCheck(state.outputFileNo.Close().ok(), "the report closes");
  const auto recordBytes = static_cast<std::int64_t>(input.Rest().size());
  FuzzCheck(written >= 0 && written <= recordBytes / ModTaxil::kTaxilRecordSize,
            "no more records than the file holds");
  const std::string report = varnex::testing::ReadFileBytes(reportPath);
  switch (state.toolForm) {
    case varnex::ToolForm::None:
      FuzzCheck(varnex::fuzz::LineCount(report) == written + 2,
                "one line per record counted, after the column names");
      break;
    case varnex::ToolForm::Csv:
      FuzzCheck(varnex::fuzz::LineCount(report) == written + 1,
                "one line per record counted, after the header row");
      break;
    case varnex::ToolForm::JsonLines:
      FuzzCheck(varnex::fuzz::JsonLinesCount(report) == written,
                "one JSON object per record counted, each on its line");
      break;
  }
  return 0;
}
