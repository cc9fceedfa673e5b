/*
 * Classifies a switch data file by the first four hex digits of its 32-byte label and decodes the
 * label's year, day, time and disk into the run state. DecodeDetailHeader drives the sequence:
 * IdentifyLabel tries an offset and records the outcome in the state, ReadPrefixNames then uses
 * the offset that matched, and the label helpers cut their digits from the stored hex text.
 * IsSwitchFile and IsTaxilFile open their own reader and touch no run state, so they can probe a
 * path without disturbing the current file.
 */
#include "label/file_label.h"

#include <cstdint>
#include <limits>

#include "core/field_codecs.h"

namespace varnex {
namespace {

// Both names end inside the 928-byte prefix (the second at 683 + 17 - 1 = 699), so they exist only
// when the label lies behind it.
constexpr int kVolumeNamePosition = 601;  // 6 EBCDIC bytes
constexpr int kVolumeNameLength = 6;
constexpr int kIdficPosition = 683;  // 17 EBCDIC bytes
constexpr int kIdficLength = 17;
constexpr const char* kUnknownName = "Un Known";

constexpr const char* kNotDetailBill = "File You have Selected is not a Detail Bill File";
constexpr const char* kDateExtractionError =
    "Error during Date Extraction.  The Data File may not be a valid DETAIL BILL File";

// The type code of the label at `offset` of the open input (its first hex digits); empty when
// the input cannot be read.
std::string TypeCodeAt(InputReader& input, std::int64_t offset) {
  std::string typeCode = ReadLabelHex(input, offset).substr(0, kDetailTypeCode.size());
  return input.error().ok() ? typeCode : std::string();
}

std::string EbcdicName(InputReader& input, int position, int length) {
  std::string name;
  name.reserve(length);
  for (int i = 0; i < length; ++i)
    name += EbcdicToText(input.Byte(position + i));
  return name;
}

}  // namespace

std::string ReadLabelHex(InputReader& input, std::int64_t offset) {
  std::uint8_t bytes[kLabelSize];
  input.Read(offset + 1, bytes, kLabelSize);
  std::string hex;
  hex.reserve(2 * kLabelSize);
  AppendHex(hex, bytes, kLabelSize);
  return hex;
}

// Digits "24" give 2024; digits that make no number count as 0 and give 2000, so a bad year alone
// raises no date error.
int LabelYear(std::string_view labelHex) {
  return 2000 + static_cast<int>(WholeNumber(BcdToNumber(labelHex.substr(10, 2)).value_or(0)));
}

std::optional<double> LabelDayOfYear(std::string_view labelHex) {
  return BcdToNumber(labelHex.substr(12, 4));
}

std::string_view LabelTimeText(std::string_view labelHex) {
  return labelHex.substr(16, 6);
}

// Index 37 is the low half of label byte 18, counted from 0, as each byte fills two digits.
std::string LabelDisk(std::string_view labelHex) {
  return std::string("A") + labelHex[37];
}

Status IdentifyLabel(RunState& state, int offset) {
  state.headerOffset = offset == kPrefixSize ? kPrefixSize : 0;
  state.blockExtra = offset == kPrefixSize ? kBlockExtraWithPrefix : 0;
  state.labelHex = ReadLabelHex(state.inputFileNo, state.headerOffset);
  // On a read error reportType and fileOk keep their earlier values, though headerOffset,
  // blockExtra and labelHex are already replaced.
  if (!state.inputFileNo.error().ok())
    return state.inputFileNo.error();
  const std::string_view typeCode = std::string_view(state.labelHex).substr(0, 4);
  if (typeCode == kDetailTypeCode) {
    state.reportType = kReportDetailBilling;
    state.fileOk = true;
  } else if (typeCode == kTaxilTypeCode) {
    state.ui.ShowMessage(kNotDetailBill, "", MessageIcon::None);
    state.reportType = kReportTaxil;
    state.fileOk = false;
  } else {
    state.reportType = kReportUndefined;
    state.fileOk = false;
  }
  return Status::Ok();
}

bool IsSwitchFile(const std::string& path) {
  InputReader input;
  if (!input.Open(path).ok())
    return false;
  for (const std::int64_t offset : {std::int64_t{kPrefixSize}, std::int64_t{0}}) {
    const std::string typeCode = TypeCodeAt(input, offset);
    if (typeCode == kDetailTypeCode || typeCode == kTaxilTypeCode)
      return true;
  }
  return false;
}

bool IsTaxilFile(const std::string& path) {
  InputReader input;
  return input.Open(path).ok() && TypeCodeAt(input, kPrefixSize) == kTaxilTypeCode;
}

Status ReadPrefixNames(RunState& state, int offset) {
  if (offset == 0) {
    state.volumeName = kUnknownName;
    state.idficName = kUnknownName;
    return Status::Ok();
  }
  state.volumeName = EbcdicName(state.inputFileNo, kVolumeNamePosition, kVolumeNameLength);
  state.idficName = EbcdicName(state.inputFileNo, kIdficPosition, kIdficLength);
  return state.inputFileNo.error();
}

Status DecodeDetailHeader(RunState& state) {
  Status read = IdentifyLabel(state, kPrefixSize);
  // Only an unknown type code leads to the second try, which overwrites headerOffset and
  // blockExtra too; a TAXIL label found behind the prefix ends the search.
  if (read.ok() && state.reportType == kReportUndefined)
    read = IdentifyLabel(state, 0);
  if (!read.ok())
    return read;
  // Returns Ok because the input was readable; callers learn of the rejection from fileOk. A TAXIL
  // file passes this test and has its header decoded as well.
  if (state.reportType == kReportUndefined) {
    state.ui.ShowMessage(kNotDetailBill, "WRONG DATA FILE", MessageIcon::Critical);
    return Status::Ok();
  }
  read = ReadPrefixNames(state, state.headerOffset);
  if (!read.ok())
    return read;

  // A view into state.labelHex, which must stay unchanged until the last use below.
  const std::string_view label = state.labelHex;
  state.headerDecoded = true;
  state.takenYear = LabelYear(label);
  bool dateOk = true;
  // The day of the year is a 16-bit number; only damaged digits with an exponent exceed it.
  const std::optional<double> day = LabelDayOfYear(label);
  // The range test comes before the cast, which would be undefined for a larger double. Day 45
  // becomes February 14.
  if (day && *day <= std::numeric_limits<std::int16_t>::max()) {
    state.takenDayOfYear = static_cast<std::int16_t>(*day);
    const MonthAndDay date = DayOfYearToDate(state.takenDayOfYear, state.takenYear);
    state.takenMonth = date.month;
    state.takenDay = date.day;
  } else {
    dateOk = false;
  }
  if (!SplitBcdTime(LabelTimeText(label), state.takenHour, state.takenMinute, state.takenSecond)) {
    dateOk = false;
  }
  // Date and time failures share one message, and fields decoded before the failure stay set.
  if (!dateOk) {
    state.ui.ShowMessage(kDateExtractionError, "ERROR During Data Extraction",
                         MessageIcon::Information);
    state.fileOk = false;
  }
  state.fromDisk = LabelDisk(label);
  return Status::Ok();
}

}  // namespace varnex
