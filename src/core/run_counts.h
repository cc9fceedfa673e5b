// RunCounts: what a run counts of its input as it reads it, for the summary line, the manifest
// and the totals: the records of a detail-billing walk and what became of them, or the blank
// records and the end marker of a TAXIL body. A run starts them anew; the lines that reached the
// files are counted where the files are (core/output_files.h).
#pragma once

#include <cstdint>

#include "core/damage_account.h"

namespace varnex {

struct RunCounts {
  std::int64_t recordsRead = 0;         // call records read by the walk
  std::int64_t recordsNotSelected = 0;  // of them, those the selection left out
  // Records that hold no call or entry, read but not written: filler (all FF) in a
  // detail-billing file, all 00 or all FF in a TAXIL file.
  std::int64_t recordsBlank = 0;
  bool endMarkerMet = false;  // TAXIL: the end marker ended the records
  DamageAccount damage;       // the damaged stretches of the walk, whose records are not read
};

}  // namespace varnex
