// Call record decoding and selection: splits the 84 hex digits of a 42-byte call record into
// the 18 text fields, tests the calling- and called-number filters, and recognises the
// end-of-data record. The record layout is described in docs/formats.md, "Call record".
#pragma once

#include <cstdint>
#include <string_view>

#include "core/run_state.h"

namespace Modmain {

inline constexpr int kRecordSize = 42;
inline constexpr int kRecordsPerBlock = 48;

// Decodes state.recordHex (its fields from recordBytes when the walk has them) into
// state.fields, sets recordSelected, and sets endOfData for the end-of-data record of the last
// block, selected or not: the data ends there whatever the filters pick.
void DecodeCallRecord(varnex::RunState& state);

// A record whose 42 bytes are all FF: the filler of the unused places of a block, no call.
bool IsFillerRecord(const std::uint8_t* bytes);

// Decodes the fields of fieldsInLine into state.fields, as for a selected record.
void DecodeFieldsOfLine(varnex::RunState& state);

// Sets fieldsInLine to the fields of fieldList, and narrows fieldsDecoded to the date of a
// datewise walk (nothing for the other walks).
void ChooseDecodedFields(varnex::RunState& state);

// The record date of a call, "Y-M-D" without padding, from the day-of-year digits and the
// header's year and day of year (a later day than the header's belongs to the year before).
std::string RecordDate(std::string_view dayDigits, int takenYear, int takenDayOfYear);

}  // namespace Modmain
