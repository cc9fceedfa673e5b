// The warnings of a detail-billing run that ran to its end: the damage it met in its input, and
// an input that ends without its end-of-data record. They follow the summary, go into the
// manifest of a folder run and make the outcome Warned.
#pragma once

#include <string>
#include <vector>

#include "core/damage_account.h"
#include "core/run_state.h"

namespace Modmain {

// "<input> has no end-of-data record: the file may be incomplete"
std::string NoEndOfDataWarning(const std::string& input);
// The warning of a run that met damage (`damage` not empty): "<input>: N damaged stretches,
// B blocks, up to C calls missing; the first at blocks F-L, offset O".
std::string DamageWarning(const std::string& input, const varnex::DamageAccount& damage);
// The warnings of the run in state, in the order shown: the damage, then the missing end of the
// data. None for a sound input.
std::vector<std::string> RunWarnings(const varnex::RunState& state);

}  // namespace Modmain
