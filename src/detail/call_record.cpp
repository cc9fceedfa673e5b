#include "detail/call_record.h"

namespace Modmain {

void DecodeCallRecord(varnex::RunState&) {}  // TODO

std::string RecordDate(std::string_view, int, int) { return {}; }  // TODO

}  // namespace Modmain
