// The window's program started where there is no display (a server's shell, an ssh session, a
// CI job): --help and --version print and end as anywhere else, and a start of the window says
// in one line that there is no display to open it on, instead of dying in the toolkit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace varnex::app {
namespace {

using testing::ProgramResult;

// `varnex` with `arguments`, without any display in its environment.
ProgramResult WithoutDisplay(const std::vector<std::string>& arguments) {
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    ::unsetenv(variable);
  return testing::RunProgram(VARNEX_WINDOW_PATH, arguments);
}

TEST(ProgramStartTest, HelpAndVersionNeedNoDisplay) {
  const ProgramResult help = WithoutDisplay({"--help"});
  EXPECT_EQ(help.exitCode, 0) << help.err;
  EXPECT_NE(help.out.find("Usage: "), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("--version"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("FILE"), std::string::npos) << help.out;
  const ProgramResult version = WithoutDisplay({"--version"});
  EXPECT_EQ(version.exitCode, 0) << version.err;
  EXPECT_EQ(version.out, "Varnex 3.7.5\n");
  EXPECT_EQ(WithoutDisplay({"-v"}).out, "Varnex 3.7.5\n");
}

TEST(ProgramStartTest, WindowWithoutADisplaySaysSoInOneLine) {
  const std::string line =
      "varnex: no display to open the window on; varnex-cli converts files without one\n";
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{}, {"file0001.dat"}}) {
    const ProgramResult result = WithoutDisplay(arguments);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, line);
  }
}

}  // namespace
}  // namespace varnex::app
