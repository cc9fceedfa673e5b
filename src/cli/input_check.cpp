#include "cli/input_check.h"

#include <cerrno>

#include "port/file.h"

namespace varnex::cli {

std::string InputRefusalText(const std::string& input) {
  if (input.empty())
    return "";
  port::FileInfo info;
  const int error = port::DescribePath(input, info);
  if (error == ENOENT || error == ENOTDIR)
    return input + " does not exist";
  if (error == 0 && !info.regular && !info.directory)
    return input + " is not a regular file";
  return "";
}

bool RefuseUnconvertibleInput(const std::string& input, CliPort& port) {
  const std::string refusal = InputRefusalText(input);
  if (refusal.empty())
    return false;
  port.ShowMessage(refusal, "ERROR", MessageIcon::Critical);
  return true;
}

}  // namespace varnex::cli
