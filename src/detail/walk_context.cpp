#include "detail/walk_context.h"

#include "detail/call_record.h"
#include "detail/output_layout.h"

namespace Modmain {

WalkContext WalkContextOf(const varnex::RunState& state) {
  WalkContext context;
  context.selectedOnly = state.options.selectedOnly;
  context.callingFilter = state.callingFilter;
  context.calledFilter = state.calledFilter;
  context.lastBlock = state.blockCount - 1;
  context.dateKeyed = state.options.multiFile && !state.options.byCount;
  // The tools' forms give a call date as YYYY-MM-DD, a date that tools read as one.
  context.dates =
      CallDateRule(state.takenYear, state.takenDayOfYear, state.toolForm != varnex::ToolForm::None);
  context.form = LineFormOf(state);
  return context;
}

}  // namespace Modmain
