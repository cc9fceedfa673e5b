// Call record decoding and selection: what a 42-byte call record is to the walk (a call,
// selected or not, with its date key; filler; the bytes of a bad sector; the end of the data),
// by the calling- and called-number filters and the rule of the end-of-data record. The texts of
// a call's fields are made where its line is composed (WriteRecordLine, detail/output_layout.h)
// by the rows of the layout (core/call_record_layout.h); docs/formats.md, "Call record",
// describes them.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/always_inline.h"
#include "core/call_record_layout.h"
#include "core/output_files.h"
#include "detail/walk_context.h"

namespace Modmain {

inline constexpr int kRecordSize = varnex::kCallRecordSize;

// Whether the record passes the selection of `context`: always, unless "Selected" was on; then
// by the number filters on the raw digits (a calling filter at the calling number or the
// incoming trunk, a called filter at the called number, both when both are given).
// PassesFilters is the test of "Selected" alone.
bool PassesFilters(const WalkContext& context, const std::uint8_t* record);
inline bool IsSelected(const WalkContext& context, const std::uint8_t* record) {
  return !context.selectedOnly || PassesFilters(context, record);
}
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

// The date key of a call: its two day bytes, high byte first, as the date files are told apart.
inline std::int32_t DateKeyOf(const std::uint8_t* record) {
  const std::uint8_t* const day = record + varnex::CallFieldRule(varnex::kDateField).offset;
  return day[0] << 8 | day[1];
}

// What a record is to the walk.
enum class RecordKind : std::uint8_t {
  Call,       // a call: its line is written when it is selected
  Filler,     // FF throughout: an unused place of a block, no call
  BadSector,  // 00 throughout outside the last block: damage, no call
  EndOfData,  // zero dialled digits in the last block, selected or not: the data ends there
};
struct RecordClass {
  RecordKind kind = RecordKind::Call;
  bool selected = false;                      // a call that passes the selection
  std::int32_t dateKey = varnex::kNoDateKey;  // a call's date key, where context.dateKeyed
};

// What the record at `record` is, by `context`; `inLastBlock` when it lies in the last block
// (block index context.lastBlock). Reads the 42 bytes of the record and nothing past them;
// writes nothing.
VARNEX_ALWAYS_INLINE inline RecordClass DecodeCallRecord(const WalkContext& context,
                                                         const std::uint8_t* record,
                                                         bool inLastBlock) {
  if (const RecordBlankness blank = BlanknessOf(record); blank != RecordBlankness::None)
      [[unlikely]] {
    if (blank == RecordBlankness::Filler)
      return {RecordKind::Filler};
    if (!inLastBlock)
      return {RecordKind::BadSector};
  }
  if (inLastBlock && HasEndOfDataDigits(record)) [[unlikely]]
    return {RecordKind::EndOfData};
  RecordClass call;
  call.selected = IsSelected(context, record);
  if (context.dateKeyed)
    call.dateKey = DateKeyOf(record);
  return call;
}

// How the call dates of a run are dated: in the header's year, a later day than the header's
// belonging to the year before; as printed ("Y-M-D") or as the tools' forms give them.
varnex::DateRule CallDateRule(int takenYear, int takenDayOfYear, bool iso);
// The record date of a call, "Y-M-D" without padding, from its two day bytes (high byte first).
varnex::FieldText RecordDate(std::uint16_t dayBytes, int takenYear, int takenDayOfYear);

}  // namespace Modmain
