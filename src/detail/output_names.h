// The names of the output files of the multi-file modes, made and recognised in one place: the
// numbered files "file1.txt", "file2.txt", ... of the No of Records mode and the date files
// "Det_" + the call date of the Datewise mode, each with the ending of the run's form.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/tool_forms.h"

namespace Modmain {

// "file" + the number + the ending of `form`: the name of a numbered file.
std::string SplitFileName(std::int64_t sequence, varnex::ToolForm form);
// "Det_" + the call date without the first two digits of its year + the ending of `form`: the
// name of the date file of a call of that date ("Y-M-D", CallDates' text).
std::string DateFileName(std::string_view callDate, varnex::ToolForm form);

// Whether `name` is named like an output file of a run in any form: "Det_" and a name of one
// folder, or "file" and decimal digits, then the ending of one of the forms.
bool IsOutputName(std::string_view name);

}  // namespace Modmain
