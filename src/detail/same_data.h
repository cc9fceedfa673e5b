// Whether two inputs of one command hold the same data: a byte copy given beside its original
// (copy.dat beside file0001.dat) would convert every call twice. Two inputs are taken for copies
// when their sizes, labels and first and last blocks of data are all equal; files of one tape
// share their label's date and time, so the label alone is no sign. The fingerprint is read once
// per input, a few blocks, never per record.
#pragma once

#include <string>

#include "core/run_state.h"

namespace Modmain {

// The fingerprint of the input Extract Data identified (headerOffset and blockExtra of the run
// state): its size and the bytes of its first block (which holds the label) and of its last
// block of data. Empty when the input cannot be read.
std::string DataFingerprint(const varnex::RunState& state);

}  // namespace Modmain
