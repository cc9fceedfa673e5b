// Opening a report or a folder through GIO, on a desktop made for each test: XDG folders of
// our own with a mimeapps.list and desktop entries whose program is a script that records the
// argument vector it was started with. Each case runs in a child process, since GIO reads the
// XDG folders once per process. The report's path must arrive as one argument whatever its
// name, and the report itself must never run.
#include "app/desktop_open.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

namespace varnex::app {
namespace {

namespace fs = std::filesystem;
using Arguments = std::vector<std::string>;
using varnex::testing::ReadFileBytes;
using varnex::testing::TempDir;
using varnex::testing::WriteFileBytes;

// What the child process saw.
enum class Started { Yes, No, YesButAChildIsLeft };

class FakeDesktop {
 public:
  FakeDesktop() {
    for (const char* folder : {"config", "etc-xdg", "data/applications", "share", "bin", "work"})
      fs::create_directories(dir.path() / folder);
  }

  void Program(const std::string& path, const std::string& text) const {
    fs::create_directories(fs::path(path).parent_path());
    WriteFileBytes(path, text);
    chmod(path.c_str(), 0755);
  }
  // A program that writes its path and its arguments, each ended by a NUL, into the file argv.
  void RecordingProgram(const std::string& name) const {
    Program(dir.File("bin/" + name),
            "#!/bin/sh\n"
            "for a in \"$0\" \"$@\"; do printf '%s\\0' \"$a\"; done > \"$ARGV_FILE.part\"\n"
            "/bin/mv \"$ARGV_FILE.part\" \"$ARGV_FILE\"\n");
  }
  void Entry(const std::string& id, const std::string& body) const {
    WriteFileBytes(dir.File("data/applications/" + id),
                   "[Desktop Entry]\nType=Application\nName=" + id + "\n" + body);
  }
  // The associations that update-desktop-database would gather from the entries' MimeType.
  void Associate(const std::string& contentType, const std::string& ids) const {
    WriteFileBytes(dir.File("data/applications/mimeinfo.cache"),
                   "[MIME Cache]\n" + contentType + "=" + ids + "\n");
  }
  void Default(const std::string& contentType, const std::string& ids) const {
    WriteFileBytes(dir.File("config/mimeapps.list"),
                   "[Default Applications]\n" + contentType + "=" + ids + "\n");
  }

  // Runs `open` in a child process on this desktop, from the folder work/, with PATH as given.
  Started Run(const std::function<bool()>& open, const std::string& path = "") const {
    const pid_t child = fork();
    if (child == 0) {
      setenv("HOME", dir.File("work").c_str(), 1);
      setenv("XDG_CONFIG_HOME", dir.File("config").c_str(), 1);
      setenv("XDG_CONFIG_DIRS", dir.File("etc-xdg").c_str(), 1);
      setenv("XDG_DATA_HOME", dir.File("data").c_str(), 1);
      setenv("XDG_DATA_DIRS", dir.File("share").c_str(), 1);
      unsetenv("XDG_CURRENT_DESKTOP");
      setenv("PATH", path.empty() ? dir.File("bin").c_str() : path.c_str(), 1);
      setenv("ARGV_FILE", dir.File("argv").c_str(), 1);
      if (chdir(dir.File("work").c_str()) != 0)
        _exit(9);
      const bool started = open();
      errno = 0;
      const bool childLeft = waitpid(-1, nullptr, WNOHANG) != -1 || errno != ECHILD;
      _exit(!started ? 1 : childLeft ? 2 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    const int code = WEXITSTATUS(status);
    EXPECT_LE(code, 2);
    return code == 0 ? Started::Yes : code == 1 ? Started::No : Started::YesButAChildIsLeft;
  }

  // The arguments the recording program got, once it has written them.
  std::optional<Arguments> Recorded() const {
    const std::string file = dir.File("argv");
    for (int i = 0; i < 500 && !fs::exists(file); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!fs::exists(file))
      return std::nullopt;
    const std::string bytes = ReadFileBytes(file);
    Arguments arguments;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
      arguments.push_back(bytes.substr(start, end - start));
    return arguments;
  }
  // Nothing was recorded: waits a little, since a program started by mistake takes its time.
  bool NothingRecorded() const {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return !fs::exists(dir.File("argv"));
  }

  std::string Bin(const std::string& name) const { return dir.File("bin/" + name); }
  std::string Work(const std::string& name) const { return dir.File("work/" + name); }

  TempDir dir;
};

// Reports of every awkward name: each reaches the viewer as one argument, and none is run.
class ReportNameTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ReportNameTest, ReachesTheDefaultViewerAsOneArgumentAndIsNeverRun) {
  FakeDesktop desktop;
  desktop.RecordingProgram("record-viewer");
  desktop.Entry("viewer.desktop", "Exec=record-viewer --new-window %f\n");
  desktop.Default("text/plain", "viewer.desktop");
  const std::string report = desktop.Work(GetParam());
  // Named like a script, a launcher or a command: it leaves a trace if anything runs it.
  desktop.Program(report,
                  "#!/bin/sh\ntouch \"$(dirname \"$0\")/ran\"\n"
                  "[Desktop Entry]\nType=Application\nExec=touch ran\n");

  EXPECT_EQ(desktop.Run([&] { return OpenInTextViewer(report); }), Started::Yes);
  EXPECT_EQ(desktop.Recorded(), (Arguments{desktop.Bin("record-viewer"), "--new-window", report}));
  EXPECT_FALSE(fs::exists(desktop.Work("ran")));
  EXPECT_FALSE(fs::exists(desktop.Work("pwned")));
}

INSTANTIATE_TEST_SUITE_P(Names, ReportNameTest,
                         ::testing::Values("report.txt", "my report.txt", "it's \"quoted\".txt",
                                           "a;b.txt", "$(touch pwned).txt", "`touch pwned`",
                                           "run.sh", "launcher.desktop", "-n.txt", "%f %U.txt",
                                           "back\\slash.txt"));

TEST(DesktopOpenTest, RelativeReportPathArrivesAbsolute) {
  FakeDesktop desktop;
  desktop.RecordingProgram("record-viewer");
  desktop.Entry("viewer.desktop", "Exec=record-viewer %f\n");
  desktop.Default("text/plain", "viewer.desktop");
  EXPECT_EQ(desktop.Run([] { return OpenInTextViewer("-my report.txt"); }), Started::Yes);
  EXPECT_EQ(desktop.Recorded(),
            (Arguments{desktop.Bin("record-viewer"),
                       (fs::canonical(desktop.dir.path() / "work") / "-my report.txt").string()}));
}

TEST(DesktopOpenTest, DefaultThatCannotStartGivesWayToARecommendedViewer) {
  FakeDesktop desktop;
  desktop.RecordingProgram("record-viewer");
  desktop.Entry("broken.desktop", "Exec=not-installed %f\nMimeType=text/plain;\n");
  desktop.Entry("viewer.desktop", "Exec=record-viewer %f\nMimeType=text/plain;\n");
  desktop.Associate("text/plain", "broken.desktop;viewer.desktop;");
  desktop.Default("text/plain", "broken.desktop");
  const std::string report = desktop.Work("r.txt");
  EXPECT_EQ(desktop.Run([&] { return OpenInTextViewer(report); }), Started::Yes);
  EXPECT_EQ(desktop.Recorded(), (Arguments{desktop.Bin("record-viewer"), report}));
}

TEST(DesktopOpenTest, WithoutAnApplicationForPlainTextAKnownEditorOnPathShowsTheReport) {
  FakeDesktop desktop;
  desktop.RecordingProgram("mousepad");
  desktop.Entry("other.desktop", "Exec=mousepad %f\nMimeType=image/png;\n");
  desktop.Associate("image/png", "other.desktop;");
  const std::string report = desktop.Work("my report; $(id).txt");
  EXPECT_EQ(desktop.Run([&] { return OpenInTextViewer(report); }), Started::Yes);
  EXPECT_EQ(desktop.Recorded(), (Arguments{desktop.Bin("mousepad"), report}));
}

TEST(DesktopOpenTest, KnownEditorsAreNotLookedForInEmptyOrRelativePathEntries) {
  FakeDesktop desktop;
  desktop.Program(desktop.Work("gedit"), "#!/bin/sh\ntouch \"$ARGV_FILE\"\n");
  const std::string path = ":.:work:" + desktop.dir.File("bin");
  EXPECT_EQ(desktop.Run([] { return OpenInTextViewer("r.txt"); }, path), Started::No);
  EXPECT_TRUE(desktop.NothingRecorded());
}

TEST(DesktopOpenTest, NothingToStartGivesFalse) {
  FakeDesktop desktop;
  desktop.Entry("viewer.desktop", "Exec=not-installed %f\nMimeType=text/plain;\n");
  desktop.Associate("text/plain", "viewer.desktop;");
  desktop.Default("text/plain", "viewer.desktop");
  EXPECT_EQ(desktop.Run([&] { return OpenInTextViewer(desktop.Work("r.txt")); }), Started::No);
  EXPECT_EQ(desktop.Run([] { return OpenInTextViewer(""); }), Started::No);
}

TEST(DesktopOpenTest, FolderGoesToTheFileManagerAsOneArgument) {
  FakeDesktop desktop;
  desktop.RecordingProgram("record-files");
  desktop.Entry("files.desktop", "Exec=record-files --select %f\n");
  desktop.Default("inode/directory", "files.desktop");
  const std::string folder = desktop.Work("3-5-05_FDTIL; $(id)");
  fs::create_directories(folder);
  EXPECT_EQ(desktop.Run([&] { return OpenFolder(folder); }), Started::Yes);
  EXPECT_EQ(desktop.Recorded(), (Arguments{desktop.Bin("record-files"), "--select", folder}));
}

TEST(DesktopOpenTest, FolderWithoutAFileManagerGivesFalseAndNoTextEditorIsTried) {
  FakeDesktop desktop;
  desktop.RecordingProgram("gedit");
  desktop.Entry("viewer.desktop", "Exec=gedit %f\nMimeType=text/plain;\n");
  desktop.Associate("text/plain", "viewer.desktop;");
  const std::string folder = desktop.Work("out");
  fs::create_directories(folder);
  EXPECT_EQ(desktop.Run([&] { return OpenFolder(folder); }), Started::No);
  EXPECT_TRUE(desktop.NothingRecorded());
}

}  // namespace
}  // namespace varnex::app
