// The oracle of the record path: a call record decoded as the switch's documentation describes
// it, from its 84 hex digits into the 18 texts of its fields by the hex-text codecs, and its line
// printed item by item through PrintItem. The program never decodes this way: its walk puts each
// field's text straight from the record bytes into the line (WriteRecordLine); the tests and the
// fuzz targets hold that line against this one.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/call_record_layout.h"
#include "core/run_state.h"

namespace varnex::testing {

// The hex-text codecs. HexOfByte: two uppercase hex digits, high nibble first ("0A" for 10).
std::string HexOfByte(std::uint8_t byte);
// The 84 hex digits of a call record's 42 bytes.
std::string RecordHex(const std::uint8_t* record);
// The value of one to eight hex digits, unsigned: "0E10" gives 3600, "FFFF" 65535.
std::uint32_t HexToNumber(std::string_view hex);
// The digits before the first filler F: "12F45FFFFF" gives "12".
std::string_view CutAtFiller(std::string_view digits);
// Every F replaced by a space; the length stays.
std::string FillerToSpace(std::string_view digits);

// A call record decoded from its hex digits: fields 1 to 18 ([0] unused), whether it passes the
// selection, and whether it ended the data. A record the filters leave out gets only the fields
// of every record (the layout's everyRecord); its other fields keep what the last selected
// record gave them, and it ends no data.
struct DecodedCall {
  std::array<std::string, kFieldCount + 1> fields;
  bool selected = false;
  bool endOfData = false;
};

// The options of a decoding: the line form's filler rule, the selection and its filters, the
// header date the record dates take their year from, and whether the record is in the last
// block.
struct DecodeOptions {
  bool delimited = false;
  bool selectedOnly = false;
  std::string callingFilter;
  std::string calledFilter;
  int takenYear = 0;
  int takenDayOfYear = 0;
  bool lastBlock = false;
};
// The options of the run `state` describes, for a record of block `blockIndex`.
DecodeOptions DecodeOptionsOf(const RunState& state, std::int64_t blockIndex);

// Decodes `recordHex` (84 hex digits) into `call`.
void DecodeRecordHex(DecodedCall& call, const std::string& recordHex, const DecodeOptions& options);

// The record date of the day digits: "Y-M-D" in the header's year, a later day than the
// header's belonging to the year before.
std::string OracleRecordDate(std::string_view dayDigits, int takenYear, int takenDayOfYear);

// The record line of the decoded fields (in the order of the field list of `state`), item by
// item through PrintItem into state.outputFileNo: each field a text with a zone advance but the
// last (fixed width), or the fields joined by the delimiter (delimited).
void PrintDecodedFields(RunState& state, const DecodedCall& call);

}  // namespace varnex::testing
