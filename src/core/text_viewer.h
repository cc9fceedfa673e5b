// The desktop's viewer for plain text, started for one file. On POSIX desktops the viewer is
// the default application for text/plain of the XDG MIME associations (mimeapps.list,
// defaults.list, mimeinfo.cache in the XDG config and data folders), or else one of a few known
// text editors found on PATH. The program is chosen by the type text/plain alone, never by the
// file's name or content, so a report named like a script or a launcher is shown, never run.
// The file's path is handed over as one argument of an argument vector; no shell is involved.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace varnex {

// Starts the viewer for `path` and returns at once, without waiting for it (nothing is left to
// reap). Returns false when no viewer could be started.
bool OpenInTextViewer(const std::string& path);

// The argument vector of a desktop entry's Exec value (already unescaped as a desktop-entry
// string) for one file: quoting as desktop entries define it, %f %F %u %U replaced by `path`
// within their argument (never split), %% by %, other field codes dropped; `path` added as the
// last argument when the value names no file code. nullopt for an empty or badly quoted value.
std::optional<std::vector<std::string>> ViewerArguments(const std::string& exec,
                                                        const std::string& path);

// The argument vectors to try for `path`, in order: the text/plain defaults, then the known
// editors found on PATH. The first element of each is the program's absolute path.
std::vector<std::vector<std::string>> TextViewerCandidates(const std::string& path);

}  // namespace varnex
