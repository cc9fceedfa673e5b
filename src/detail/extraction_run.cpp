#include "detail/extraction_run.h"

#include "detail/extraction_request.h"

namespace Modmain {

void RunExtraction(varnex::RunState& state) { CloseBasicInformation(state); }  // TODO

}  // namespace Modmain
