// Starting another program for the window: View Report File's viewer and Explorer for the output
// folder. Each program is started by its own path with a command line of its name and one
// argument, in a normal window that may take the focus, without waiting for it. The report's own
// name is never handed to the shell (ShellExecuteW would run a report named x.cmd or x.lnk).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace varnex::win {

// Starts `program` (a full path) with `commandLine`; false when it could not be started.
using ProgramStarter =
    std::function<bool(const std::wstring& program, const std::wstring& commandLine)>;

// CreateProcessW, in a normal window, allowed to take the foreground.
bool StartProgram(const std::wstring& program, const std::wstring& commandLine);

// The programs that can show a report, in the order they are tried: write.exe of the system (as
// the switch's staff know it), the program Windows keeps for .txt files, then notepad.exe.
std::vector<std::wstring> ReportViewers();
// Shows `path`, made absolute, in the first of ReportViewers that starts; false when none did.
bool OpenInReportViewer(const ProgramStarter& start, const std::wstring& path);

// Opens `folder` in Explorer; false when Explorer could not be started.
bool OpenFolderInExplorer(const ProgramStarter& start, const std::wstring& folder);

}  // namespace varnex::win
