// The context of the per-record path of a detail-billing walk: what DecodeCallRecord
// (detail/call_record.h) and WriteRecordLine (detail/output_layout.h) read of the run, copied
// from the run state once when the run starts (WalkContextOf, detail/extraction_run.h, after its
// field list and delimiter are set) and
// never changed while the walk runs, so that several threads may read one context at once. What
// the path writes as it goes, the dates it has made, is in a RecordScratch, one for each thread
// that writes lines.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/call_record_layout.h"
#include "core/date_memo.h"
#include "core/field_text.h"
#include "core/run_state.h"
#include "core/tool_forms.h"

namespace Modmain {

// The form of a run's record lines: its fields, fixed-width, delimited, CSV or JSON Lines, and
// the most characters a line can take.
struct RecordLineForm {
  std::uint32_t fields = 0;  // bit k for field k of fieldList
  int lastField = 0;
  bool delimited = false;
  std::string delimiter;
  varnex::ToolForm tool = varnex::ToolForm::None;  // over the window's form when not None
  // JSON Lines: by field number ([0] unused), the text before each field's value: "{" for the
  // first field or "," for the others, its key "NAME":, and the opening quote of a string.
  std::array<varnex::FieldText, varnex::kFieldCount + 1> jsonKeys;
  std::size_t longest = 0;
};

struct WalkContext {
  // The selection: "Selected" with its two number filters.
  bool selectedOnly = false;
  std::string callingFilter;
  std::string calledFilter;
  // The index of the last block, whose record of zero dialled digits ends the data.
  std::int64_t lastBlock = -1;
  // The Datewise mode: the walk needs each call's date key.
  bool dateKeyed = false;
  // How the call dates of the lines are dated and written.
  varnex::DateRule dates;
  RecordLineForm form;
};

// The scratch of one thread that writes record lines: the call dates it has made, each once.
struct RecordScratch {
  explicit RecordScratch(const WalkContext& context) : dates(context.dates) {}
  varnex::DateMemo dates;
};

}  // namespace Modmain
