// What varnex-cli says of an INPUT it cannot convert, before the command looks at it: one that
// does not exist, and one that is not a file of blocks (a device, a FIFO or a socket, such as
// /dev/stdin), which the command would read as a file of its own. A folder, and a file that
// cannot be opened, are left to the command, which says so as the window does; so is an empty
// INPUT. The window keeps its own reading of a missing file (it reads as empty).
#pragma once

#include <string>

#include "cli/cli_port.h"

namespace varnex::cli {

// "<input> does not exist", "<input> is not a regular file", or "" for an input the command
// may look at.
std::string InputRefusalText(const std::string& input);
// Refuses such an input with its "ERROR" line; false for an input the command may look at.
bool RefuseUnconvertibleInput(const std::string& input, CliPort& port);

}  // namespace varnex::cli
