#include "taxil/taxil_body.h"

namespace ModTaxil {

const char* const kTaxilColumnNames[varnex::kTaxilColumnCount] = {
    "HEAD_FN",   "HEAD_ENTY", "DATE",      "TIME",      "CIRCUIT_ID",
    "COUNTER_1", "COUNTER_2", "COUNTER_3", "COUNTER_4", "EXTRA_INFO",
};

}  // namespace ModTaxil
