// Fuzz target: call record decoding and the record line, with every option combination. The
// first bytes choose fixed-width or delimited lines, all or selected records, whether the
// records lie in the last block, the header's year and day of the year, the calling and called
// filters, the ticked fields and the delimiter; every 42 bytes after them are one call record
// (the last one padded with zero bytes), decoded in turn into one run state, and the line of a
// selected record put straight from its bytes, as the walk puts it, must be the characters
// PrintItem gives its decoded fields one by one.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "core/field_codecs.h"
#include "detail/call_record.h"
#include "detail/output_layout.h"
#include "detail/record_fields.h"
#include "fuzz_target.h"
#include "support/detail_expectations.h"
#include "support/recording_port.h"
#include "support/temp_dir.h"

namespace {

using varnex::fuzz::FuzzCheck;

bool HasFiller(std::string_view text) {
  return text.find('F') != std::string_view::npos;
}

void SetOptions(varnex::RunState& state, varnex::fuzz::FuzzInput& input) {
  const std::uint8_t flags = input.TakeByte();
  state.options.delimited = (flags & 1) != 0;
  state.options.fixedWidth = !state.options.delimited;
  state.options.selectedOnly = (flags & 2) != 0;
  state.options.allRecords = !state.options.selectedOnly;
  state.blockCount = 1 + (flags >> 3);
  state.blockIndex = (flags & 4) != 0 ? state.blockCount - 1 : 0;
  state.takenYear = 2000 + input.TakeByte() % 100;
  const int dayHigh = input.TakeByte() & 0x7F;
  state.takenDayOfYear = static_cast<std::int16_t>(dayHigh << 8 | input.TakeByte());
  state.callingFilter = input.TakeText(20);
  state.calledFilter = input.TakeText(24);
  const std::uint32_t ticks = static_cast<std::uint32_t>(input.TakeByte()) |
                              static_cast<std::uint32_t>(input.TakeByte()) << 8 |
                              static_cast<std::uint32_t>(input.TakeByte()) << 16;
  for (int i = 1; i <= varnex::kFieldCount; ++i) {
    state.window.optData[i] =
        (ticks >> (i - 1) & 1) != 0 ? varnex::CheckState::Checked : varnex::CheckState::Unchecked;
  }
  state.delimiter = input.TakeText(4);
  Modmain::BuildFieldList(state);
}

void CheckDecoded(const varnex::RunState& state, std::int64_t countBefore) {
  const auto& f = state.fields;
  FuzzCheck(state.options.selectedOnly || state.recordSelected, "every record is selected");
  FuzzCheck(!state.options.selectedOnly || !state.recordSelected || !state.callingFilter.empty() ||
                !state.calledFilter.empty(),
            "no filter selects nothing");
  FuzzCheck(!HasFiller(f[6]) && !HasFiller(f[8]) && !HasFiller(f[15]),
            "number fields lose their filler");
  if (state.options.fixedWidth) {
    FuzzCheck(f[6].size() == 10 && f[8].size() == 18 && f[15].size() == 10,
              "fixed-width number fields keep their widths");
  }
  if (state.recordSelected)
    FuzzCheck(!HasFiller(f[14]), "the outgoing trunk loses its filler");
  FuzzCheck(!state.endOfData ||
                (state.blockIndex == state.blockCount - 1 && f[8] == "000000000000000000"),
            "only zero dialled digits in the last block end the data");
  FuzzCheck(state.recordCount == countBefore + (state.recordSelected ? 1 : 0),
            "every selected record is counted once");
  FuzzCheck(f[4].size() <= varnex::FieldText::kCapacity, "the call date fits its field");
}

// The lines of both ways, in two files of one folder kept for the whole fuzzing run.
const varnex::testing::TempDir& LineFiles() {
  static const varnex::testing::TempDir dir;
  return dir;
}

}  // namespace

VARNEX_FUZZ_TARGET(FuzzCallRecord) {
  varnex::fuzz::FuzzInput input(data, size);
  varnex::testing::TestBench bench;
  varnex::RunState& state = bench.state;
  SetOptions(state, input);
  const std::string fromFields = LineFiles().File("fields.txt");
  const std::string fromBytes = LineFiles().File("bytes.txt");
  varnex::TextWriter bytesOut;
  FuzzCheck(state.outputFileNo.Open(fromFields, varnex::TextWriter::Mode::Output).ok() &&
                bytesOut.Open(fromBytes, varnex::TextWriter::Mode::Output).ok(),
            "the line files open");
  const Modmain::RecordLineForm form = Modmain::LineFormOf(state);
  Modmain::CallDates dates(state.takenYear, state.takenDayOfYear);

  std::string_view rest = input.Rest();
  std::uint8_t record[Modmain::kRecordSize + Modmain::kRecordReadPast];
  do {
    const std::size_t length = std::min<std::size_t>(rest.size(), Modmain::kRecordSize);
    std::memset(record, 0, sizeof record);
    std::memcpy(record, rest.data(), length);
    rest.remove_prefix(length);
    state.endOfData = false;
    const std::int64_t countBefore = state.recordCount;
    Modmain::DecodeCallRecord(state, record);
    FuzzCheck(state.recordSelected == Modmain::IsSelected(state, record),
              "the walk selects as the decoder does");
    if (state.recordSelected) {
      varnex::testing::PrintDecodedFields(state);
      std::swap(state.outputFileNo, bytesOut);
      Modmain::WriteCallRecordLine(state, form, record, dates);
      std::swap(state.outputFileNo, bytesOut);
    }
    CheckDecoded(state, countBefore);
  } while (!rest.empty());
  FuzzCheck(state.outputFileNo.Close().ok() && bytesOut.Close().ok(),
            "the line files take every line");
  FuzzCheck(varnex::testing::ReadFileBytes(fromFields) == varnex::testing::ReadFileBytes(fromBytes),
            "the lines put from the record bytes are the decoded fields printed");
  return 0;
}
