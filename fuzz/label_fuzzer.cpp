// Fuzz target: the file label and header of an arbitrary file. The whole input is the file;
// it is identified and decoded as a detail-billing file (label at 928, then at 0, prefix names,
// header date and time, the Basic Information rows, the block count), and its label is checked
// as a TAXIL file's.
#include <string>

#include "detail/block_probe.h"
#include "detail/extraction_request.h"
#include "fuzz_target.h"
#include "label/file_label.h"
#include "support/recording_port.h"
#include "support/temp_dir.h"
#include "taxil/taxil_report.h"

namespace {

using varnex::fuzz::FuzzCheck;

void DecodeAsDetailFile(const std::string& path, std::int64_t size) {
  varnex::testing::TestBench bench;
  varnex::RunState& state = bench.state;
  state.inputPath = path;
  FuzzCheck(state.inputFileNo.Open(path).ok(), "a readable file opens");
  FuzzCheck(varnex::DecodeDetailHeader(state).ok(), "a readable file decodes");
  FuzzCheck(state.headerOffset == 0 || state.headerOffset == varnex::kPrefixSize,
            "the label lies at 0 or 928");
  FuzzCheck(state.blockExtra == (state.headerOffset == 0 ? 0 : varnex::kBlockExtraWithPrefix),
            "blocks are 4 bytes apart behind a prefix");
  FuzzCheck(!state.fileOk || state.reportType == varnex::kReportDetailBilling,
            "only a detail-billing label passes");
  Modmain::LoadBasicInformation(state);
  if (!state.fileOk)
    return;

  std::int64_t blocks = -1;
  FuzzCheck(Modmain::ProbeBlockCount(state, blocks).ok(), "a readable file is probed");
  const std::int64_t firstSequence = state.headerOffset + 3;
  const std::int64_t stride = varnex::kBlockSize + state.blockExtra;
  FuzzCheck((blocks == 0) == (firstSequence + 2 > size), "only a file without block 0 has none");
  FuzzCheck(blocks == 0 || firstSequence + (blocks - 1) * stride + 2 <= size,
            "every counted block's number lies in the file");
}

void CheckAsTaxilFile(const std::string& path) {
  varnex::testing::TestBench bench;
  varnex::RunState& state = bench.state;
  state.inputPath = path;
  state.fileOk = true;
  FuzzCheck(state.inputFileNo.Open(path).ok(), "a readable file opens");
  const varnex::Status checked = ModTaxil::CheckTaxilLabel(state);
  FuzzCheck(checked.ok() || checked.path() == path, "a failed label check names the input");
  FuzzCheck(!state.fileOk || state.reportType == varnex::kReportTaxil, "only a TAXIL label passes");
}

}  // namespace

VARNEX_FUZZ_TARGET(FuzzLabel) {
  const varnex::testing::TempDir folder;
  const std::string path = folder.File("file0001.dat");
  varnex::fuzz::WriteInputFile(path, {reinterpret_cast<const char*>(data), size});
  DecodeAsDetailFile(path, static_cast<std::int64_t>(size));
  CheckAsTaxilFile(path);
  return 0;
}
