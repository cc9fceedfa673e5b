// Fuzz target: the record path, DecodeCallRecord and WriteRecordLine, with every option
// combination. The first bytes choose fixed-width or delimited lines, all or selected records,
// whether the records lie in the last block, the header's year and day of the year, the calling
// and called filters, the ticked fields and the delimiter; every 42 bytes after them are one
// call record (the last one padded with zero bytes). Each is classified as the walk classifies
// it, which must agree with the oracle's decoding of its hex digits
// (tests/support/call_record_oracle.h), and the line of a selected call, put straight from its
// bytes as the walk puts it, must be the characters PrintItem gives the oracle's fields one by
// one.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "core/field_codecs.h"
#include "detail/call_record.h"
#include "detail/extraction_run.h"
#include "detail/output_layout.h"
#include "detail/record_fields.h"
#include "fuzz_target.h"
#include "support/call_record_oracle.h"
#include "support/recording_port.h"
#include "support/temp_dir.h"

namespace {

using varnex::fuzz::FuzzCheck;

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

void CheckClass(const Modmain::WalkContext& context, const Modmain::RecordClass& call,
                const std::uint8_t* record, const varnex::testing::DecodedCall& decoded,
                bool lastBlock) {
  using Modmain::RecordKind;
  const bool allFF = std::all_of(record, record + 42, [](std::uint8_t b) { return b == 0xFF; });
  const bool allZero = std::all_of(record, record + 42, [](std::uint8_t b) { return b == 0; });
  FuzzCheck((call.kind == RecordKind::Filler) == allFF, "filler is FF throughout");
  FuzzCheck((call.kind == RecordKind::BadSector) == (allZero && !lastBlock),
            "a bad sector is 00 throughout before the last block");
  if (allFF || (allZero && !lastBlock))
    return;
  FuzzCheck((call.kind == RecordKind::EndOfData) == decoded.endOfData,
            "the data ends where the oracle ends it");
  if (call.kind != RecordKind::Call)
    return;
  FuzzCheck(call.selected == decoded.selected, "the walk selects as the oracle does");
  FuzzCheck(!call.selected || !context.selectedOnly || !context.callingFilter.empty() ||
                !context.calledFilter.empty(),
            "no filter selects nothing");
  FuzzCheck(call.dateKey == (context.dateKeyed ? Modmain::DateKeyOf(record) : varnex::kNoDateKey),
            "a date key where the mode needs it");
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
  state.options.multiFile = (state.blockCount & 1) != 0;  // Datewise for the date keys
  const Modmain::WalkContext context = Modmain::WalkContextOf(state);
  Modmain::RecordScratch scratch(context);
  const bool lastBlock = state.blockIndex == state.blockCount - 1;
  const varnex::testing::DecodeOptions options =
      varnex::testing::DecodeOptionsOf(state, state.blockIndex);
  varnex::testing::DecodedCall decoded;

  std::string_view rest = input.Rest();
  std::uint8_t record[Modmain::kRecordSize + Modmain::kRecordReadPast];
  do {
    const std::size_t length = std::min<std::size_t>(rest.size(), Modmain::kRecordSize);
    std::memset(record, 0, sizeof record);
    std::memcpy(record, rest.data(), length);
    rest.remove_prefix(length);
    const Modmain::RecordClass call = Modmain::DecodeCallRecord(context, record, lastBlock);
    varnex::testing::DecodeRecordHex(decoded, varnex::testing::RecordHex(record), options);
    CheckClass(context, call, record, decoded, lastBlock);
    if (call.kind == Modmain::RecordKind::Call && call.selected) {
      varnex::testing::PrintDecodedFields(state, decoded);
      Modmain::PutRecordLine(bytesOut, context, scratch, record);
    }
  } while (!rest.empty());
  FuzzCheck(state.outputFileNo.Close().ok() && bytesOut.Close().ok(),
            "the line files take every line");
  FuzzCheck(varnex::testing::ReadFileBytes(fromFields) == varnex::testing::ReadFileBytes(fromBytes),
            "the lines put from the record bytes are the decoded fields printed");
  return 0;
}
