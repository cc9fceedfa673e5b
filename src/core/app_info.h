// The program's name and version, shown in the window caption, on the "About" page and by
// varnex-cli --version.
#pragma once

namespace varnex {

inline constexpr const char* kAppTitle = "Varnex";
inline constexpr int kVersionMajor = 3;
inline constexpr int kVersionMinor = 7;
inline constexpr int kVersionRevision = 5;
inline constexpr const char* kVersionText = "3.7.5";

}  // namespace varnex
