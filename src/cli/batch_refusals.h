// The refusals of a batch: the inputs of a command over several that are not converted, each
// with one "ERROR" line saying why, so that no input is converted twice, none reads a file an
// earlier input wrote, and none writes over another's output. They are decided in input order,
// in the input's turn (cli/input_runner.h), before its output is touched; a refused input counts
// as failed and the others go on. The inputs of a merge are all looked at before any is
// converted, and one refusal refuses the merge.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "cli/batch.h"
#include "cli/cli_port.h"
#include "cli/input_runner.h"
#include "core/run_state.h"

namespace varnex::cli {

// Before an input is looked at, in its turn: refused when it was given before (the same file by
// any name), when an earlier input of the batch wrote it, or when it is no file to convert. An
// input that an earlier one may still be writing waits for it to end first.
bool RefusedInTurn(const std::string& input, CliPort& port, Batch& batch, InputTurn& turn);

// Whether the detail-billing input, its header decoded by Extract Data, may go on to Proceed: a
// Multi File run writes into the folder of its header date, which no earlier input may have
// taken. A refused input gets a message naming the folder.
bool TakeOutputFolder(RunState& state, Batch& batch);

// Why input `current` of `inputs` may not write its report into a report folder, or empty: the
// report is one an earlier input took, or names another input, which the report would empty.
std::string ReportRefusal(const std::vector<std::string>& inputs, std::size_t current,
                          const std::string& report, Batch& batch);

// Whether the inputs of a merge may all go in: each a file to convert, and each given once (the
// first input given again, by whatever name, refuses the whole merge).
bool InputsMayBeMerged(const std::vector<std::string>& inputs, CliPort& port);

}  // namespace varnex::cli
