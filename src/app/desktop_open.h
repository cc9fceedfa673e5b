// Opening a file or a folder in the desktop's own program for it, through GIO. The program is
// chosen by a content type alone ("text/plain" for a report, "inode/directory" for a folder),
// never by the file's name or content, so a report named like a script or a launcher is shown,
// never run. The path goes to the program as one argument (a GFile of a desktop entry's %f, or
// one element of an argument vector); no shell is involved. Each call starts the program and
// returns at once, leaving no child process behind.
//
// This unit holds the only GIO code of the window and includes no Qt header.
#pragma once

#include <string>

namespace varnex::app {

// Shows a report in the viewer for plain text: the default application for text/plain, else
// the recommended ones for it, else one of a few known text editors found on PATH. False when
// none of them could be started.
bool OpenInTextViewer(const std::string& path);

// Shows a folder in the file manager: the default application for inode/directory, else the
// recommended ones for it. False when none of them could be started.
bool OpenFolder(const std::string& path);

}  // namespace varnex::app
