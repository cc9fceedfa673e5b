// The viewer for plain text: the Exec line of a desktop entry made into an argument vector, the
// choice of the text/plain default from the XDG folders, and a real start of a fake viewer that
// records the arguments it was given, proving the report's path arrives as one argument and is
// never run.
#include "core/text_viewer.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Arguments = std::vector<std::string>;
using varnex::testing::ReadFileBytes;
using varnex::testing::TempDir;
using varnex::testing::WriteFileBytes;

// ---------------------------------------------------------------------------------------------
// Exec lines.

struct ExecCase {
  // Used as the test's name, so it must be unique here and hold only letters, digits and
  // underscores.
  const char* name;
  // The value of the Exec key alone, without "Exec=".
  std::string exec;
  std::string path;
  // Holds the program followed by its arguments, or nullopt when the line cannot be used at all,
  // which is not the same as an empty list.
  std::optional<Arguments> expected;
};

class ViewerArgumentsTest : public ::testing::TestWithParam<ExecCase> {};

TEST_P(ViewerArgumentsTest, MakesTheArgumentVector) {
  EXPECT_EQ(varnex::ViewerArguments(GetParam().exec, GetParam().path), GetParam().expected);
}

// Blanks, shell characters, both kinds of quote and a "%f" in one name. The path must be put in
// after the line has been split and must not be scanned again, or it would fall into several
// arguments or have its own "%f" replaced.
const std::string kOdd = "/tmp/my report; $(touch x) `id` \"q\" 'a' %f.txt";

// The path takes the place of the first file or URL code, even inside a word, so "--file=%f" gives
// "--file=/r.txt". A second code adds nothing, and a line without one gets the path at its end.
// "%%" stands for one percent sign and other codes vanish together with their word. Within double
// quotes a backslash protects a quote, a backtick, a dollar sign or another backslash. An empty
// line, an open quote or a code in the program's place gives nullopt, so the report can never
// become the program.
INSTANTIATE_TEST_SUITE_P(
    Lines, ViewerArgumentsTest,
    ::testing::Values(
        ExecCase{"FileCode", "gedit %f", "/r.txt", Arguments{"gedit", "/r.txt"}},
        ExecCase{"UrlListCode", "kate -b %U", "/r.txt", Arguments{"kate", "-b", "/r.txt"}},
        ExecCase{"FileListCode", "ed --new %F", "/r.txt", Arguments{"ed", "--new", "/r.txt"}},
        ExecCase{"UrlCode", "ed %u", "/r.txt", Arguments{"ed", "/r.txt"}},
        ExecCase{"NoCodeAppendsThePath", "mousepad", "/r.txt", Arguments{"mousepad", "/r.txt"}},
        ExecCase{"OddPathIsOneArgument", "ed %f", kOdd, Arguments{"ed", kOdd}},
        ExecCase{"OddPathWithoutCode", "ed -x", kOdd, Arguments{"ed", "-x", kOdd}},
        ExecCase{"QuotedProgram", "\"/opt/my editor/ed\" --new-window %F", "/r.txt",
                 Arguments{"/opt/my editor/ed", "--new-window", "/r.txt"}},
        ExecCase{"QuoteEscapes", R"(ed "a \"b\" \`c\` \$d \\e" %f)", "/r.txt",
                 Arguments{"ed", R"(a "b" `c` $d \e)", "/r.txt"}},
        ExecCase{"OtherCodesDropped", "ed %i %c %k --x %f", "/r.txt",
                 Arguments{"ed", "--x", "/r.txt"}},
        ExecCase{"PercentSign", "ed 100%% %f", "/r.txt", Arguments{"ed", "100%", "/r.txt"}},
        ExecCase{"CodeInsideAWord", "ed --file=%f", "/r.txt", Arguments{"ed", "--file=/r.txt"}},
        ExecCase{"PathGivenOnce", "ed %f %F", "/r.txt", Arguments{"ed", "/r.txt"}},
        ExecCase{"ExtraSpaces", "  ed   %f  ", "/r.txt", Arguments{"ed", "/r.txt"}},
        ExecCase{"Empty", "", "/r.txt", std::nullopt},
        ExecCase{"Unterminated", "\"ed %f", "/r.txt", std::nullopt},
        ExecCase{"CodeAsProgram", "%f", "/r.txt", std::nullopt}),
    [](const ::testing::TestParamInfo<ExecCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------------------------
// The desktop: a fresh set of XDG folders and a PATH of our own, restored afterwards.

class FakeDesktop {
 public:
  // The old values are saved before any is changed. Objects of this class must not overlap, and a
  // test must not read the environment from another thread, because these variables belong to the
  // whole process.
  FakeDesktop() {
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS",
                             "XDG_CURRENT_DESKTOP", "PATH", "ARGV_FILE"}) {
      const char* value = std::getenv(name);
      // The text is copied because a later setenv may invalidate the pointer from getenv. A
      // variable that was not set is kept as nullopt, so that it can be removed again and not come
      // back as an empty one.
      saved_[name] = value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    }
    for (const char* folder :
         {"config", "etc-xdg", "data/applications", "share/applications", "bin", "work"}) {
      fs::create_directories(dir.path() / folder);
    }
    // The user's folders are config and data, the system's are etc-xdg and share. With all four
    // replaced, the settings and desktop entries of the machine running the tests play no part.
    setenv("XDG_CONFIG_HOME", dir.File("config").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", dir.File("etc-xdg").c_str(), 1);
    setenv("XDG_DATA_HOME", dir.File("data").c_str(), 1);
    setenv("XDG_DATA_DIRS", dir.File("share").c_str(), 1);
    // With no desktop named, only the plain mimeapps.list files count. A test that sets this
    // variable itself needs no clean-up, as it is among the saved ones.
    unsetenv("XDG_CURRENT_DESKTOP");
    // PATH holds nothing but the test's own bin, so an editor installed on the machine cannot
    // become a candidate. Scripts must therefore call outside programs by their full path.
    setenv("PATH", dir.File("bin").c_str(), 1);
    // Passed on through the environment, since the viewer's arguments are the very thing being
    // checked.
    setenv("ARGV_FILE", argvFile().c_str(), 1);
  }
  // The body of a destructor runs before the members are destroyed, so the variables stop pointing
  // into dir before dir goes.
  ~FakeDesktop() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }

  // An executable file.
  void Program(const std::string& path, const std::string& text) const {
    fs::create_directories(fs::path(path).parent_path());
    WriteFileBytes(path, text);
    chmod(path.c_str(), 0755);
  }
  // A viewer that writes its path and its arguments, each ended by a NUL, into ARGV_FILE.
  void RecordingViewer(const std::string& path) const {
    Program(path,
            "#!/bin/sh\n"
            "for a in \"$0\" \"$@\"; do printf '%s\\0' \"$a\"; done > \"$ARGV_FILE.part\"\n"
            "/bin/mv \"$ARGV_FILE.part\" \"$ARGV_FILE\"\n");
  }
  // Adds the group line, and "Type=Application" unless the body gives a type of its own, as the
  // link entry does. An id may include a sub-folder, but that folder must already exist.
  void Entry(const std::string& folder, const std::string& id, const std::string& body) const {
    const bool typed = body.find("Type=") != std::string::npos;
    WriteFileBytes(dir.File(folder + "/" + id),
                   std::string("[Desktop Entry]\n") + (typed ? "" : "Type=Application\n") + body);
  }
  // Replaces the whole list, so a test needing several sections must give them in one call.
  void MimeApps(const std::string& folder, const std::string& text) const {
    WriteFileBytes(dir.File(folder + "/mimeapps.list"), text);
  }
  std::string argvFile() const { return dir.File("argv"); }

  // The arguments the recording viewer got, once it has written them.
  std::optional<Arguments> RecordedArguments() const {
    // The viewer runs on its own after OpenInTextViewer has returned, so the file is polled for:
    // 1000 tries of 10 ms, about ten seconds at most. After that the result is nullopt, which
    // fails the comparison and does not hang the test.
    for (int i = 0; i < 1000 && !fs::exists(argvFile()); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!fs::exists(argvFile()))
      return std::nullopt;
    const std::string bytes = ReadFileBytes(argvFile());
    Arguments arguments;
    std::size_t start = 0;
    // Each NUL ends one argument, so "ed", NUL, "/r.txt", NUL is cut at 2 and at 9, and the search
    // from 10 finds no more. Empty arguments are kept, as two NULs in a row give an empty string.
    for (std::size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1) {
      arguments.push_back(bytes.substr(start, end - start));
    }
    return arguments;
  }

  TempDir dir;

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

// Only names viewer.desktop; the test must also write that entry into one of the applications
// folders.
constexpr const char* kDefaultPlainText = "[Default Applications]\ntext/plain=viewer.desktop\n";

// Reports of every awkward name: each is handed to the viewer as one argument, and none is run.
class OpenInTextViewerTest : public ::testing::TestWithParam<const char*> {};

TEST_P(OpenInTextViewerTest, HandsTheReportOverAsOneArgument) {
  FakeDesktop desktop;
  desktop.RecordingViewer(desktop.dir.File("bin/record-viewer"));
  desktop.Entry("data/applications", "viewer.desktop",
                "Name=Viewer\nExec=record-viewer --new-window %f\n");
  desktop.MimeApps("config", kDefaultPlainText);
  const std::string report = desktop.dir.File(std::string("work/") + GetParam());
  // A report named like a script, a launcher or a command: runnable if anything ran it.
  desktop.Program(report,
                  "#!/bin/sh\ntouch \"$(dirname \"$0\")/ran\"\n"
                  "[Desktop Entry]\nType=Application\nExec=touch ran\n");

  // Stops the test here if nothing was started, which saves the ten-second wait for a list that
  // would not come.
  ASSERT_TRUE(varnex::OpenInTextViewer(report));
  // Exec gives the bare name record-viewer, yet the first string must be the full path found
  // through PATH. Comparing the whole vector also shows that the report was neither split nor
  // given twice.
  EXPECT_EQ(desktop.RecordedArguments(),
            (Arguments{desktop.dir.File("bin/record-viewer"), "--new-window", report}));
  EXPECT_FALSE(fs::exists(desktop.dir.File("work/ran")));
  EXPECT_FALSE(fs::exists(desktop.dir.File("work/pwned")));
  EXPECT_FALSE(fs::exists("pwned"));
}

// No name generator is passed, since these texts are not valid in test names; GoogleTest numbers
// the cases instead. The last name holds field codes of its own, which must reach the viewer
// unchanged.
INSTANTIATE_TEST_SUITE_P(Names, OpenInTextViewerTest,
                         ::testing::Values("report.txt", "my report.txt", "it's \"quoted\".txt",
                                           "a;b.txt", "$(touch pwned).txt", "`touch pwned`",
                                           "run.sh", "launcher.desktop", "-n.txt", "%f %U.txt"));

TEST(OpenInTextViewerTest, RelativeReportPathArrivesAbsolute) {
  FakeDesktop desktop;
  desktop.RecordingViewer(desktop.dir.File("bin/record-viewer"));
  desktop.Entry("data/applications", "viewer.desktop", "Exec=record-viewer %U\n");
  desktop.MimeApps("config", kDefaultPlainText);
  const fs::path before = fs::current_path();
  // The current folder belongs to the whole process, so it is set back right after the call and
  // before the ASSERT, which would leave the test early.
  fs::current_path(desktop.dir.path() / "work");
  // The name starts with a dash and could be taken for an option. Made absolute it starts with a
  // slash. The file does not exist, so the path has to be completed without it.
  const bool started = varnex::OpenInTextViewer("-my report.txt");
  fs::current_path(before);
  ASSERT_TRUE(started);
  // The system reports the current folder with symbolic links resolved, so the expected report
  // path needs canonical. The viewer's path comes straight from the PATH entry and is left as it
  // is.
  EXPECT_EQ(desktop.RecordedArguments(),
            (Arguments{desktop.dir.File("bin/record-viewer"),
                       (fs::canonical(desktop.dir.path()) / "work/-my report.txt").string()}));
}

TEST(OpenInTextViewerTest, LeavesNoChildProcessBehind) {
  FakeDesktop desktop;
  desktop.RecordingViewer(desktop.dir.File("bin/record-viewer"));
  // This time the entry and the default come from the system folders, and the Exec line has no
  // code.
  desktop.Entry("share/applications", "viewer.desktop", "Exec=record-viewer\n");
  desktop.MimeApps("etc-xdg", kDefaultPlainText);
  ASSERT_TRUE(varnex::OpenInTextViewer(desktop.dir.File("work/r.txt")));
  // Waits until the viewer has done its work, so that the check below does not come before there
  // was a process to leave behind.
  ASSERT_TRUE(desktop.RecordedArguments().has_value());
  // Cleared so that an ECHILD left by an earlier call cannot pass for the result of this one.
  errno = 0;
  // With WNOHANG, 0 would mean a child still running and a positive number one that had ended but
  // was not collected. Only -1 with ECHILD means this process has no child at all.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST(OpenInTextViewerTest, ViewerThatCannotBeExecutedGivesWayToTheNext) {
  FakeDesktop desktop;
  // The file has the execute bit, so the search of PATH finds it, but the system refuses to run it
  // because it is neither a binary nor a "#!" script. The failure shows only at the start itself
  // and has to get back to the caller, which then tries the next candidate.
  desktop.Program(desktop.dir.File("bin/broken"), "not a program\n");
  desktop.RecordingViewer(desktop.dir.File("bin/record-viewer"));
  desktop.Entry("data/applications", "broken.desktop", "Exec=broken %f\n");
  desktop.Entry("data/applications", "viewer.desktop", "Exec=record-viewer %f\n");
  desktop.MimeApps("config", "[Default Applications]\ntext/plain=broken.desktop;viewer.desktop;\n");
  ASSERT_TRUE(varnex::OpenInTextViewer(desktop.dir.File("work/r.txt")));
  EXPECT_EQ(desktop.RecordedArguments(),
            (Arguments{desktop.dir.File("bin/record-viewer"), desktop.dir.File("work/r.txt")}));
}

TEST(OpenInTextViewerTest, NothingToStartGivesFalse) {
  FakeDesktop desktop;
  // The entry is sound but its program is not in bin. As bin is empty, no known editor can step in
  // either, and the list of candidates runs out.
  desktop.Entry("data/applications", "viewer.desktop", "Exec=not-installed %f\n");
  desktop.MimeApps("config", kDefaultPlainText);
  EXPECT_FALSE(varnex::OpenInTextViewer(desktop.dir.File("work/r.txt")));
  EXPECT_FALSE(varnex::OpenInTextViewer(""));
}

// ---------------------------------------------------------------------------------------------
// The order of the candidates.

TEST(TextViewerCandidatesTest, DefaultsInFolderOrderThenKnownEditorsOnPath) {
  FakeDesktop desktop;
  const std::string bin = desktop.dir.File("bin/");
  // These programs are only looked up and never started, so the first line alone will do. gedit
  // and mousepad get no desktop entry: they can be found only as known editors.
  for (const char* program : {"first", "second", "third", "fourth", "gedit", "mousepad"}) {
    desktop.Program(bin + program, "#!/bin/sh\n");
  }
  desktop.Entry("data/applications", "first.desktop", "Exec=first %f\n");
  desktop.Entry("share/applications", "second.desktop", "Exec=second %f\n");
  // Has no field code, so its candidate also shows that the path is appended.
  desktop.Entry("share/applications", "third.desktop", "Exec=third\n");
  // An id with a dash may name a sub-folder.
  fs::create_directories(desktop.dir.path() / "share/applications/kde");
  desktop.Entry("share/applications", "kde/fourth.desktop", "Exec=fourth %F\n");
  // Entries that cannot show the report here are passed over.
  desktop.Entry("data/applications", "hidden.desktop", "Exec=first\nHidden=true\n");
  desktop.Entry("data/applications", "terminal.desktop", "Exec=first\nTerminal=true\n");
  desktop.Entry("data/applications", "absent.desktop", "Exec=first\nTryExec=not-installed\n");
  desktop.Entry("data/applications", "link.desktop", "Type=Link\nExec=first\n");

  // The expected order follows from the three lists. The defaults of all folders come first,
  // giving first and then second. Then come the added associations with third, although they stand
  // in the very first file. The cache comes after them.
  desktop.MimeApps("config",
                   "[Default Applications]\ntext/plain=hidden.desktop;first.desktop\n"
                   "[Added Associations]\ntext/plain=third.desktop\n");
  // The text/html line must be ignored. If it counted for plain text, third would move ahead of
  // second.
  desktop.MimeApps("etc-xdg",
                   "[Default Applications]\ntext/html=third.desktop\n"
                   "text/plain=terminal.desktop;absent.desktop;link.desktop;second.desktop\n");
  // first.desktop is already in the list and must not appear twice, kde-fourth.desktop leads to
  // kde/fourth.desktop, and missing.desktop has no entry and is passed over. That leaves fourth as
  // the only new candidate.
  WriteFileBytes(desktop.dir.File("share/applications/mimeinfo.cache"),
                 "[MIME Cache]\ntext/plain=first.desktop;kde-fourth.desktop;missing.desktop;\n");

  const std::string file = "/r.txt";
  // Programs are expected with their full path, as found on PATH. The known editors close the
  // list.
  EXPECT_EQ(varnex::TextViewerCandidates(file), (std::vector<Arguments>{{bin + "first", file},
                                                                        {bin + "second", file},
                                                                        {bin + "third", file},
                                                                        {bin + "fourth", file},
                                                                        {bin + "gedit", file},
                                                                        {bin + "mousepad", file}}));
}

TEST(TextViewerCandidatesTest, DesktopSpecificDefaultsComeFirst) {
  FakeDesktop desktop;
  const std::string bin = desktop.dir.File("bin/");
  desktop.Program(bin + "plain", "#!/bin/sh\n");
  desktop.Program(bin + "special", "#!/bin/sh\n");
  desktop.Entry("data/applications", "plain.desktop", "Exec=plain %f\n");
  desktop.Entry("data/applications", "special.desktop", "Exec=special %f\n");
  desktop.MimeApps("config", "[Default Applications]\ntext/plain=plain.desktop\n");
  // The file's name has the desktop in small letters, while the variable below has it in capitals,
  // so the name must be converted before the file is looked for.
  WriteFileBytes(desktop.dir.File("config/xfce-mimeapps.list"),
                 "[Default Applications]\ntext/plain=special.desktop\n");
  // The variable is a list separated by colons. There is no list for GNOME here, so the search has
  // to go on to XFCE and not stop at the first name.
  setenv("XDG_CURRENT_DESKTOP", "GNOME:XFCE", 1);
  // The list for the desktop only goes first; the plain default stays as the second choice.
  EXPECT_EQ(varnex::TextViewerCandidates("/r.txt"),
            (std::vector<Arguments>{{bin + "special", "/r.txt"}, {bin + "plain", "/r.txt"}}));
}

TEST(TextViewerCandidatesTest, EmptyAndRelativePathEntriesAreNotSearched) {
  FakeDesktop desktop;
  // An executable with the name of a known editor, placed in the folder that becomes the current
  // one.
  desktop.Program(desktop.dir.File("work/gedit"), "#!/bin/sh\n");
  const fs::path before = fs::current_path();
  fs::current_path(desktop.dir.path() / "work");
  // The entries are an empty one, which by custom means the current folder, then ".", "work" and
  // the absolute bin. Through either of the first two the gedit above would be found. bin itself
  // is empty, so any candidate at all would come from a path that is not absolute.
  setenv("PATH", (":.:work:" + desktop.dir.File("bin")).c_str(), 1);
  const auto candidates = varnex::TextViewerCandidates("/r.txt");
  fs::current_path(before);
  EXPECT_TRUE(candidates.empty());
}

}  // namespace
