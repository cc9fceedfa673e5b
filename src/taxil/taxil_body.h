// The TAXIL record body: the column-name line and one line per 32-byte metering record, from
// the record after the label to the end marker, then the "DONE" message. The record layout is
// described in docs/formats.md, "TAXIL record".
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "core/run_state.h"
#include "core/status.h"
#include "core/taxil_record_layout.h"
#include "label/file_label.h"

namespace ModTaxil {

// Where the records of a TAXIL file lie: blocks of 2048 bytes behind the 928-byte prefix, 4
// bytes apart, each a 32-byte header (in block 0 the label) and 63 records of 32 bytes.
// docs/formats.md, "TAXIL record", describes them.
inline constexpr int kTaxilRecordSize = varnex::kTaxilRecordSize;
inline constexpr int kTaxilRecordsPerBlock =
    (varnex::kBlockSize - varnex::kBlockHeaderSize) / kTaxilRecordSize;
static_assert(varnex::kBlockHeaderSize + kTaxilRecordsPerBlock * kTaxilRecordSize ==
              varnex::kBlockSize);
static_assert(varnex::kLabelSize == varnex::kBlockHeaderSize, "the label heads block 0");
// The 1-based position of record 0 of block 0: after the prefix and the label.
inline constexpr std::int64_t kTaxilFirstRecordPosition =
    varnex::kPrefixSize + varnex::kLabelSize + 1;
// After the records of a block: the bytes between blocks and the next block's header.
inline constexpr std::int64_t kTaxilBlockSkip =
    varnex::kBlockExtraWithPrefix + varnex::kBlockHeaderSize;

// The column names of the ten columns, in column order, from the layout.
extern const std::array<const char*, varnex::kTaxilColumnCount> kTaxilColumnNames;

// Writes the column-name line of the checked column boxes and one line per record into
// state.outputFileNo, reading the records from state.inputFileNo and dating them in
// state.takenYear; in the forms for tools (state.toolForm) the CSV header row and CSV lines, or
// JSON lines alone. The records end at the end marker, or at the end of the file when no end
// marker comes first; a record cut short by the end of the file is not written. A record of all
// 00 or all FF is read but not written: state.counts.recordsBlank counts them.
// `recordsWritten` is the number of record lines written, also when the body fails;
// state.counts.endMarkerMet tells whether the end marker ended the records. Fails on
// the input's first read error or the report's first write error, naming that file. The
// "DONE" message is the caller's, once the report is closed.
//
// `withWorkers` writes the records after the column head on several threads where it can (taxil/
// taxil_workers.h): nullopt when it cannot, and the records are written here.
using TaxilRecordsWithWorkers = std::optional<varnex::Status> (*)(varnex::RunState& state,
                                                                  std::int64_t dataEnd,
                                                                  std::int64_t& recordsWritten);
varnex::Status WriteTaxilBody(varnex::RunState& state, std::int64_t& recordsWritten,
                              TaxilRecordsWithWorkers withWorkers = nullptr);

// The record lines of a report for a worker, which touches no run state: the checked columns
// and the form read from the run state when it is made, its own dates.
class TaxilLineMaker {
 public:
  explicit TaxilLineMaker(const varnex::RunState& state);
  ~TaxilLineMaker();
  TaxilLineMaker(const TaxilLineMaker&) = delete;
  TaxilLineMaker& operator=(const TaxilLineMaker&) = delete;

  // The most characters a line takes with its line break; `room` for Put must have these and
  // TextWriter::kLineSlack bytes more.
  static std::size_t LongestLine();
  // The line of `record` (followed by 8 readable bytes) with its line break, in `room`: the
  // characters it took.
  std::size_t Put(char* room, const std::uint8_t* record);

 private:
  struct Columns;
  std::unique_ptr<Columns> columns_;
  varnex::ToolForm form_;
};

// Whether a record of 32 bytes is the end marker, which ends the records.
inline bool IsEndMarker(const std::uint8_t* record) {
  return std::all_of(record, record + kTaxilRecordSize, [](std::uint8_t b) { return b == 0x40; });
}

}  // namespace ModTaxil
