// Extract Data and the Basic Information dialog: every way the request stops, with its exact
// message, and the dialog's rows, opening, raising and closing.
#include "detail/extraction_request.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "detail/extraction_run.h"
#include "support/recording_port.h"
#include "support/temp_dir.h"
#include "switch_files/switch_file_builder.h"

namespace {

using varnex::MessageIcon;
using varnex::RunState;
using varnex::switch_files::BuildDetailFile;
using varnex::switch_files::BuildTaxilFile;
using varnex::switch_files::DetailFileSpec;
using varnex::testing::Message;
using varnex::testing::TempDir;
using varnex::testing::TestBench;
using varnex::testing::WriteFileBytes;

using Rows = std::array<std::string, varnex::kBasicInfoRows>;

// The rows are compared exactly, so the three blanks that end the file name are part of the
// expected value.
const Rows kDetailRows = {"3/5/2005",          "9:30:15",        "VOL001",
                          "FDTIL.0001.DAT   ", "Detail Billing", "A1"};
// Shared by the foreign file and the missing one; a TAXIL input gets a slightly different text, an
// empty title and no icon.
const Message kWrongDataFile{"File You have Selected is not a Detail Bill File", "WRONG DATA FILE",
                             MessageIcon::Critical};

// The cases fill these members by position, so a reordered or inserted member shifts every entry
// of kCases.
struct RequestCase {
  const char* name;
  // Prepares the input (in `dir`) and the window; returns the input path.
  std::function<std::string(const TempDir& dir, RunState& state)> setUp;
  std::vector<Message> messages;  // "<input>" stands for the input path
  bool dialog;
  Rows rows;
  // Whether the input is still open once the request has returned, which tells how far it got
  // before stopping.
  bool inputOpen;
};

// Writes a detail file holding a single record of default fields, enough for kDetailRows to be
// read from it.
std::string DetailFile(const TempDir& dir) {
  const std::string path = dir.File("file0001.dat");
  WriteFileBytes(path, BuildDetailFile(DetailFileSpec{}, {{}}));
  return path;
}

// The cases with a missing folder or a folder as input stop before anything is open. A missing
// file in an existing folder goes further: the input ends up open and the dialog appears with
// blank values.
const RequestCase kCases[] = {
    {"NoInput",
     [](const TempDir&, RunState&) { return std::string(); },
     {{"No Input File Selected", "ERROR", MessageIcon::Critical}},
     false,
     {},
     false},
    {"MissingFolder",
     [](const TempDir& dir, RunState&) { return dir.File("none/file.dat"); },
     {{"<input> is not Accessible", "ERROR", MessageIcon::Information}},
     false,
     {},
     false},
    {"FolderAsInput",
     [](const TempDir& dir, RunState&) { return dir.path().string(); },
     {{"<input> is not Accessible", "ERROR", MessageIcon::Information}},
     false,
     {},
     false},
    {"EmptySingleFileName",
     [](const TempDir& dir, RunState& state) {
       // The empty name counts only with the single-file option chosen. It is refused after the
       // input was opened, hence no dialog but an open input.
       varnex::SelectOption(state.window, varnex::kRadSingleFile);
       state.window.txtSingFile.clear();
       return DetailFile(dir);
     },
     {{"Please Enter a Valid OutPut Single File Name", "ERROR", MessageIcon::Information}},
     false,
     {},
     true},
    {"EmptySingleFileNameWithMultiFile",
     [](const TempDir& dir, RunState& state) {
       // No option is selected here, so the window's initial multi-file choice stands and the
       // empty name must not stop the request.
       state.window.txtSingFile.clear();
       return DetailFile(dir);
     },
     {},
     true,
     kDetailRows,
     true},
    {"DetailFile",
     [](const TempDir& dir, RunState&) { return DetailFile(dir); },
     {},
     true,
     kDetailRows,
     true},
    {"FileOfNeitherKind",
     [](const TempDir& dir, RunState&) {
       // With no label to read, the date and time rows keep only their separators, "//" and "::".
       WriteFileBytes(dir.File("other.dat"), std::string(3000, 'x'));
       return dir.File("other.dat");
     },
     {kWrongDataFile},
     true,
     {"//", "::", "", "", "Un Defined", ""},
     true},
    {"FileThatDoesNotExist",
     [](const TempDir& dir, RunState&) { return dir.File("none.dat"); },
     {kWrongDataFile},
     true,
     {"//", "::", "", "", "Un Defined", ""},
     true},
    {"TaxilFile",
     [](const TempDir& dir, RunState&) {
       WriteFileBytes(dir.File("taxil.dat"), BuildTaxilFile({}, {{}}));
       return dir.File("taxil.dat");
     },
     {{"File You have Selected is not a Detail Bill File", "", MessageIcon::None}},
     true,
     {"5/3/2005", "9:7:30", "VOL001", "FDTIL.0001.DAT   ", "Taxil", "A1"},
     true},
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in place of the raw
// bytes of the struct.
void PrintTo(const RequestCase& c, std::ostream* os) {
  *os << c.name;
}

class RequestTest : public ::testing::TestWithParam<RequestCase> {};

TEST_P(RequestTest, StopsOrShowsTheDialog) {
  const RequestCase& c = GetParam();
  TempDir dir;
  TestBench bench;
  RunState& state = bench.state;
  // The files and options must be ready before the path is entered and the button clicked, because
  // the request acts on both.
  const std::string input = c.setUp(dir, state);
  state.window.txtIPF = input;
  varnex::OnInputPathChanged(state, input);
  Modmain::ClickExtractData(state);

  std::vector<Message> expected = c.messages;
  for (Message& m : expected) {
    // Only a leading "<input>" is replaced, its 7 characters giving way to the path: "<input> is
    // not Accessible" becomes the path followed by " is not Accessible".
    if (m.text.rfind("<input>", 0) == 0)
      m.text.replace(0, 7, input);
  }
  EXPECT_EQ(bench.port.messages, expected);
  EXPECT_EQ(state.window.basicInfoOpen, c.dialog);
  // Comparing the whole list also catches a dialog shown twice, or one shown where none is
  // expected.
  EXPECT_EQ(bench.port.dialogsShown, c.dialog ? std::vector<Rows>{c.rows} : std::vector<Rows>{});
  EXPECT_EQ(state.inputFileNo.is_open(), c.inputOpen);
  // The status line is filled by the run after Proceed, so a request alone must leave it empty.
  EXPECT_EQ(state.window.lblRpt, "");
}

// GoogleTest requires these names to be unique and free of spaces and punctuation, so a new case
// needs such a name.
INSTANTIATE_TEST_SUITE_P(Cases, RequestTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

class DialogTest : public ::testing::Test {
 protected:
  void Extract(const std::string& path) {
    state.window.txtIPF = path;
    varnex::OnInputPathChanged(state, path);
    Modmain::ClickExtractData(state);
  }
  TempDir dir;
  TestBench bench;
  // Bound to a part of `bench`, so it has to be declared after it: members are initialised in the
  // order of declaration.
  RunState& state = bench.state;
};

// The second path would give the "Un Defined" rows, so a dialog wrongly refilled while open would
// show in the last check.
TEST_F(DialogTest, OpenDialogIsRaisedAndKeepsItsValues) {
  Extract(DetailFile(dir));
  Extract(dir.File("none.dat"));
  EXPECT_EQ(bench.port.dialogsShown, std::vector<Rows>{kDetailRows});
  EXPECT_EQ(bench.port.raises, 1);
  EXPECT_EQ(state.window.basicInfo, kDetailRows);
}

TEST_F(DialogTest, AbortClosesAndTheNextRequestFillsItAfresh) {
  Extract(dir.File("none.dat"));
  Modmain::AbortBasicInformation(state);
  EXPECT_FALSE(state.window.basicInfoOpen);
  EXPECT_EQ(bench.port.closes, 1);
  Extract(DetailFile(dir));
  // The port keeps every showing in order: first the blank rows, then those of the detail file.
  EXPECT_EQ(bench.port.dialogsShown,
            (std::vector<Rows>{{"//", "::", "", "", "Un Defined", ""}, kDetailRows}));
}

TEST_F(DialogTest, ProceedClosesTheDialog) {
  Extract(DetailFile(dir));
  Modmain::RunExtraction(state);
  EXPECT_FALSE(state.window.basicInfoOpen);
  EXPECT_EQ(bench.port.closes, 1);
}

TEST_F(DialogTest, NewRequestClosesTheInputAnEarlierOneLeftOpen) {
  Extract(DetailFile(dir));
  // Without this check the last expectation would also pass if the input had never been opened.
  ASSERT_TRUE(state.inputFileNo.is_open());
  // An empty path stops the request before it opens anything, so the closed input can only come
  // from dropping the earlier one.
  Extract("");
  EXPECT_FALSE(state.inputFileNo.is_open());
}

TEST_F(DialogTest, SnapshotTakesTheButtonsAtTheClick) {
  varnex::SelectOption(state.window, varnex::kRadByCount);
  varnex::SelectOption(state.window, varnex::kRadDelimited);
  varnex::SelectOption(state.window, varnex::kRadSelectedOnly);
  Extract(DetailFile(dir));
  // Changes the live window after the click; the snapshot must still say multi-file.
  varnex::SelectOption(state.window, varnex::kRadSingleFile);
  const varnex::OptionSnapshot& o = state.options;
  EXPECT_TRUE(o.multiFile && !o.singleFile && !o.fixedWidth && o.delimited && !o.byDate &&
              o.byCount && !o.allRecords && o.selectedOnly);
}

}  // namespace
