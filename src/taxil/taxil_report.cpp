#include "taxil/taxil_report.h"

namespace ModTaxil {

void RunTaxilReport(varnex::RunState&) {}  // TODO
void ViewReportFile(varnex::RunState&) {}  // TODO

}  // namespace ModTaxil
