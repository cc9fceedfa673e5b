// The file label and prefix of the switch's data files: where the 32-byte label lies (offset
// 928 behind the prefix, or 0), which kind of file it names, and the header values decoded from
// it and from the prefix names. The layout is described in docs/formats.md, "Label and prefix".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/run_state.h"
#include "core/status.h"

namespace varnex {

inline constexpr int kPrefixSize = 928;
inline constexpr int kLabelSize = 32;
inline constexpr int kBlockSize = 2048;
inline constexpr int kBlockHeaderSize = 32;
inline constexpr int kBlockExtraWithPrefix = 4;

inline constexpr std::string_view kDetailTypeCode = "C6C4";  // EBCDIC "FD"
inline constexpr std::string_view kTaxilTypeCode = "E3E7";   // EBCDIC "TX"

// The 32 label bytes at a 0-based offset of the open input, as 64 hex digits.
std::string ReadLabelHex(InputReader& input, std::int64_t offset);

// Header values held in a label's hex digits (1-based digit positions in the comments).
int LabelYear(std::string_view labelHex);                         // 2000 + digits 11-12
std::optional<double> LabelDayOfYear(std::string_view labelHex);  // digits 13-16
std::string_view LabelTimeText(std::string_view labelHex);        // digits 17-22, hhmmss
std::string LabelDisk(std::string_view labelHex);                 // "A" + digit 38

// Reads the label at `offset` (928 or 0) and sets headerOffset, blockExtra, labelHex,
// reportType and fileOk. A TAXIL label shows the untitled message "File You have Selected is
// not a Detail Bill File". Fails only when the input cannot be read.
Status IdentifyLabel(RunState& state, int offset);

// The identification of a detail-billing file (offset 928, then 0) and the decoding of its
// header and prefix names, with their messages. When neither offset holds a known label the
// header values keep those of the last file decoded. Fails only when the input cannot be read;
// the caller then stops the command.
Status DecodeDetailHeader(RunState& state);

// Whether `path` names a switch file: a file whose label at offset 928 or 0 has the type code of
// a detail-billing or a TAXIL file. A path that cannot be read is none.
bool IsSwitchFile(const std::string& path);

// Whether the label at offset 928 of the file at `path` has the type code of a TAXIL file; a
// path that cannot be read holds none.
bool IsTaxilFile(const std::string& path);

// volumeName and idficName from the prefix, or "Un Known" when the label is at offset 0.
Status ReadPrefixNames(RunState& state, int offset);

}  // namespace varnex
