// Call record decoding and selection: the 18 text fields of a 42-byte call record, the calling-
// and called-number filters, and the records that are no calls (the end-of-data record, filler).
// The fields are made by the rows of the layout (core/call_record_layout.h) through the one set
// of field putters (detail/record_fields.h); docs/formats.md, "Call record", describes them.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/call_record_layout.h"
#include "core/run_state.h"

namespace Modmain {

inline constexpr int kRecordSize = varnex::kCallRecordSize;

// Decodes the record's 42 bytes into state.fields, sets recordSelected, and sets endOfData for
// the end-of-data record of the last block, selected or not: the data ends there whatever the
// filters pick. A record the filters leave out gets only the fields of every record; its other
// fields stay as the last selected record left them. `record` is followed by
// kRecordReadPast readable bytes.
void DecodeCallRecord(varnex::RunState& state, const std::uint8_t* record);

// Whether the record passes the selection of the run: always, unless "Selected" was on; then by
// the number filters on the raw digits (a calling filter at the calling number or the incoming
// trunk, a called filter at the called number, both when both are given).
bool IsSelected(const varnex::RunState& state, const std::uint8_t* record);
// A record whose called number is eighteen zeros: in the last block, the end of the data.
bool HasEndOfDataDigits(const std::uint8_t* record);
// What a record of 42 equal bytes is: FF throughout, filler (the unused places of a block); 00
// throughout, the bytes of a bad sector (damage outside the last block, detail/block_rule.h;
// in the last block the end of the data, its called number being zeros). Neither is a call.
enum class RecordBlankness { None, Filler, Zeros };
// The whole test; BlanknessOf makes it only for a record that begins blank.
RecordBlankness BlanknessOfBlank(const std::uint8_t* record);
// One look at the first eight bytes settles every record whose function type, date and time
// are not all 00 or all FF; only the others are looked at whole.
inline RecordBlankness BlanknessOf(const std::uint8_t* record) {
  std::uint64_t head;
  std::memcpy(&head, record, sizeof head);
  if (head + 1 > 1) [[likely]]
    return RecordBlankness::None;
  return BlanknessOfBlank(record);
}

// The record date of a call, "Y-M-D" without padding, from the day-of-year digits and the
// header's year and day of year (a later day than the header's belongs to the year before).
std::string RecordDate(std::string_view dayDigits, int takenYear, int takenDayOfYear);

}  // namespace Modmain
