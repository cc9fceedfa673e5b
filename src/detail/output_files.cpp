#include "detail/output_files.h"

namespace Modmain {

std::string OutputDirectoryName(const varnex::RunState&) { return {}; }  // TODO
void BuildOutputDir(varnex::RunState&) {}                                // TODO
void CreateOutputDir(varnex::RunState&) {}                               // TODO
void SetOutputLocationLine(varnex::RunState&) {}                         // TODO
bool IsInputFile(const varnex::RunState&, const std::string&) { return false; }  // TODO
varnex::Status OpenSingleFile(varnex::RunState&) { return varnex::Status::Ok(); }     // TODO
varnex::Status CheckSplitByCount(varnex::RunState&) { return varnex::Status::Ok(); }  // TODO
varnex::Status SwitchDateFile(varnex::RunState&) { return varnex::Status::Ok(); }     // TODO

}  // namespace Modmain
