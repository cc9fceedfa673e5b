// The window values after the main window's load step, the enabling rules over every
// selection, and the records-per-file box.
#include "core/window_values.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "core/run_state.h"
#include "support/recording_port.h"

namespace varnex {
namespace {

using testing::TestBench;

// What the enabling rules decide, for comparing whole states.
struct Enabling {
  // Eight flags in four pairs: rad[2p] and rad[2p + 1] exclude each other, for p from 0 to 3.
  std::array<bool, kRadCount> rad;
  // The order matters: EnablingOf and the expected values below fill this aggregate by position,
  // and since all five are bool, a swapped pair would still compile.
  bool singleFile, fileChange, combo, records, filters;
  bool operator==(const Enabling&) const = default;
};

// GoogleTest finds this operator through the argument's namespace and uses it to print a failed
// comparison. Flags print as 0 or 1, so the start state reads "10101010 single 0 change 1 combo 0
// records 0 filters 0".
std::ostream& operator<<(std::ostream& out, const Enabling& e) {
  for (const bool r : e.rad)
    out << r;
  return out << " single " << e.singleFile << " change " << e.fileChange << " combo " << e.combo
             << " records " << e.records << " filters " << e.filters;
}

Enabling EnablingOf(const WindowValues& w) {
  return {w.rad,           w.txtSingFileEnabled, w.fileChangeEnabled,
          w.combo1Enabled, w.txtRecEnabled,      w.filtersEnabled};
}

TEST(MainWindowLoad, GivesTheStartValues) {
  // No load call appears here: the bench is expected to hand over a state whose window is already
  // loaded, with a clock standing at 9 October 2005.
  TestBench bench;
  const RunState& state = bench.state;
  const WindowValues& w = state.window;
  EXPECT_EQ(w.caption, "Call Data Record Extractor for OCB-283  ( 3.7.5 )");
  EXPECT_EQ(w.lblVer, "3.7.5");
  EXPECT_EQ(w.lblRpt, "DATE  : 09 Oct 2005");
  // The first button of each pair is on, which leaves only the file-change choice enabled.
  EXPECT_EQ(
      EnablingOf(w),
      (Enabling{
          {true, false, true, false, true, false, true, false}, false, true, false, false, false}));
  // Fields are counted from 1, so the loop includes kFieldCount and leaves optData[0] unchecked by
  // the test.
  for (int i = 1; i <= kFieldCount; ++i) {
    const bool checked =
        i == 4 || i == 5 || i == 6 || i == 8 || i == 12 || i == 13 || i == 14 || i == 15;
    EXPECT_EQ(w.optData[i], checked ? CheckState::Checked : CheckState::Unchecked) << i;
  }
  // Unlike the fields, these columns count from 0; those from kChkCD1 to the end start checked.
  for (int c = 0; c < kTaxilColumnCount; ++c) {
    EXPECT_EQ(w.taxilColumns[c], c >= kChkCD1 ? CheckState::Checked : CheckState::Unchecked) << c;
  }
  EXPECT_EQ(w.txtIPF, "");
  EXPECT_EQ(w.txtIPF1, "");
  EXPECT_EQ(w.txtSingFile, DefaultReportPath());
  EXPECT_EQ(w.txtOPF1, DefaultReportPath());
  EXPECT_EQ(w.txtRec, "65000");
  EXPECT_EQ(w.combo1, "Comma");
  EXPECT_EQ(w.txtCgID, "");
  EXPECT_EQ(w.txtCdID, "");
  EXPECT_EQ(w.lbldir, "");
  EXPECT_EQ(w.lblrcd, "");
  EXPECT_EQ(w.lblProgress, "");
  EXPECT_EQ(w.lblRpt1, "");
  EXPECT_FALSE(w.cmdVRF1Enabled);
  EXPECT_EQ(w.pointer, MousePointer::Default);
  EXPECT_FALSE(w.basicInfoOpen);

  EXPECT_EQ(state.inputPath, "");
  EXPECT_EQ(state.reportPath, DefaultReportPath());
  // The number must agree with the text "65000" in the box from the start, before any change
  // handler has run.
  EXPECT_EQ(state.recordsPerFile, 65000);
  EXPECT_EQ(state.reportType, "");
  EXPECT_FALSE(state.fileOk);
  EXPECT_FALSE(state.inputFileNo.is_open());
  EXPECT_FALSE(state.outputFileNo.is_open());
  EXPECT_TRUE(bench.port.messages.empty());
}

TEST(MainWindowLoad, DateLineHasATwoDigitDayAndTheMonthsAbbreviation) {
  const struct {
    CalendarDate today;
    const char* line;
  } cases[] = {
      {{2005, 10, 9}, "DATE  : 09 Oct 2005"},
      {{2024, 1, 31}, "DATE  : 31 Jan 2024"},
      {{1999, 12, 1}, "DATE  : 01 Dec 1999"},
      {{2008, 2, 29}, "DATE  : 29 Feb 2008"},
  };
  for (const auto& c : cases) {
    // Built by hand instead of with TestBench, because the date has to be set before
    // LoadMainWindow makes the line. The port and clock are declared first, so they outlive the
    // state that is given them.
    testing::RecordingPort port;
    testing::FixedClock clock;
    clock.today = c.today;
    RunState state(port, clock);
    LoadMainWindow(state);
    EXPECT_EQ(state.window.lblRpt, c.line);
  }
}

#ifdef _WIN32
TEST(DefaultReportPath, IsReportTxtAtTheRootOfDriveC) {
  EXPECT_EQ(DefaultReportPath(), "C:\\Report.txt");
}
#else
TEST(DefaultReportPath, IsReportTxtInTheHomeFolderAsAnAbsolutePath) {
  const char* saved = std::getenv("HOME");
  // Copied into a string because setenv may invalidate the pointer from getenv. The optional keeps
  // an unset HOME apart from an empty one, so that the end of the test can restore either.
  const std::optional<std::string> home = saved ? std::optional<std::string>(saved) : std::nullopt;
  // The path is joined without a doubled slash and normalised: in the third case "." drops out and
  // ".." cancels "operator", leaving /home/staff.
  const struct {
    const char* home;
    const char* path;
  } cases[] = {
      {"/home/operator", "/home/operator/Report.txt"},
      {"/home/operator/", "/home/operator/Report.txt"},
      {"/home/./operator/../staff", "/home/staff/Report.txt"},
      {"/", "/Report.txt"},
  };
  for (const auto& c : cases) {
    ::setenv("HOME", c.home, 1);
    // EXPECT, not ASSERT: an early return would skip the restoring of HOME below and leave later
    // tests in this process with a changed one.
    EXPECT_EQ(DefaultReportPath(), c.path) << c.home;
  }
  if (home) {
    ::setenv("HOME", home->c_str(), 1);
  } else {
    ::unsetenv("HOME");
  }
}
#endif  // _WIN32

TEST(EnablingRules, FollowEverySelection) {
  constexpr bool T = true, F = false;
  const struct {
    const char* name;
    // Applied in order, since the outcome can depend on it: after No of Records then Single File,
    // returning to Multi File leaves datewise selected.
    std::vector<int> clicks;  // after the load step
    // Eight buttons first, then single, change, combo, records and filters. Clicking Single File,
    // for example, flips the first pair, turns "single" on and "change" off.
    Enabling expected;
  } cases[] = {
      {"start", {}, {{T, F, T, F, T, F, T, F}, F, T, F, F, F}},
      {"single file", {kRadSingleFile}, {{F, T, T, F, T, F, T, F}, T, F, F, F, F}},
      {"delimited", {kRadDelimited}, {{T, F, F, T, T, F, T, F}, F, T, T, F, F}},
      {"back to fixed width",
       {kRadDelimited, kRadFixedWidth},
       {{T, F, T, F, T, F, T, F}, F, T, F, F, F}},
      {"selected", {kRadSelectedOnly}, {{T, F, T, F, T, F, F, T}, F, T, F, F, T}},
      {"back to all",
       {kRadSelectedOnly, kRadAllRecords},
       {{T, F, T, F, T, F, T, F}, F, T, F, F, F}},
      {"no of records", {kRadByCount}, {{T, F, T, F, F, T, T, F}, F, T, F, T, F}},
      {"single file moves no of records to datewise",
       {kRadByCount, kRadSingleFile},
       {{F, T, T, F, T, F, T, F}, T, F, F, F, F}},
      {"multi file again keeps datewise",
       {kRadByCount, kRadSingleFile, kRadMultiFile},
       {{T, F, T, F, T, F, T, F}, F, T, F, F, F}},
      {"no of records cannot stand with single file",
       {kRadSingleFile, kRadByCount},
       {{F, T, T, F, T, F, T, F}, T, F, F, F, F}},
      {"single file, delimited and selected",
       {kRadSingleFile, kRadDelimited, kRadSelectedOnly},
       {{F, T, F, T, T, F, F, T}, T, F, T, F, T}},
      {"multi file, delimited, no of records, selected",
       {kRadDelimited, kRadByCount, kRadSelectedOnly},
       {{T, F, F, T, F, T, F, T}, F, T, T, T, T}},
  };
  for (const auto& c : cases) {
    // A fresh bench for each case, so that no click carries over into the next.
    TestBench bench;
    WindowValues& w = bench.state.window;
    for (const int click : c.clicks)
      SelectOption(w, click);
    EXPECT_EQ(EnablingOf(w), c.expected) << c.name;
  }
}

TEST(EnablingRules, ApplyingThemTwiceGivesTheStateOfApplyingThemOnce) {
  // Every combination of the four pairs, as the design or a selection can leave them.
  for (int bits = 0; bits < 16; ++bits) {
    // Not loaded through a bench: the buttons are set directly, which also reaches combinations
    // that SelectOption would not leave standing.
    WindowValues w;
    for (int pair = 0; pair < 4; ++pair) {
      // Bit p picks the second button of pair p. For bits = 5, pairs 0 and 2 take their second
      // button, so rad 1, 2, 5 and 6 are set: single file together with No of Records, which the
      // rules have to resolve.
      const bool second = (bits >> pair) & 1;
      w.rad[2 * pair] = !second;
      w.rad[2 * pair + 1] = second;
    }
    ApplyEnablingRules(w);
    // A copy, so the second application cannot alter what it is compared with.
    const Enabling once = EnablingOf(w);
    ApplyEnablingRules(w);
    EXPECT_EQ(EnablingOf(w), once) << bits;
    // Within a pair exactly one button is selected.
    for (int pair = 0; pair < 4; ++pair)
      EXPECT_NE(w.rad[2 * pair], w.rad[2 * pair + 1]) << bits;
  }
}

// The limit is on the value, not the length: 2147483647 passes and one more fails, while thirteen
// characters with leading zeros pass. Empty text is accepted because the change handler turns it
// into "0".
TEST(RecordsBox, AcceptsDigitsUpToTheLargestSignedThirtyTwoBitNumber) {
  const struct {
    const char* text;
    bool ok;
  } cases[] = {
      {"", true},
      {"0", true},
      {"65000", true},
      {"2147483647", true},
      {"2147483648", false},
      {"99999999999", false},
      {"0002147483647", true},  // leading zeros do not count against the limit
      {"-1", false},
      {"+1", false},
      {"1.5", false},
      {" 1", false},
      {"1 ", false},
      {"1e3", false},
      {"12a", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsRecordsText(c.text), c.ok) << '"' << c.text << '"';
}

// Every text here is one that IsRecordsText accepts. Only the empty box is rewritten; "065000"
// stays as typed while 65000 is stored.
TEST(RecordsBox, ChangeHandlerStoresTheNumberAndTurnsAnEmptyBoxIntoZero) {
  const struct {
    const char* text;
    const char* shown;
    std::int32_t recordsPerFile;
  } cases[] = {
      {"", "0", 0},
      {"0", "0", 0},
      {"1", "1", 1},
      {"065000", "065000", 65000},
      {"2147483647", "2147483647", 2147483647},
  };
  for (const auto& c : cases) {
    TestBench bench;
    bench.state.window.txtRec = c.text;
    // Setting txtRec does not itself update recordsPerFile, so the handler is called explicitly,
    // as after an edit.
    OnRecordsTextChanged(bench.state);
    EXPECT_EQ(bench.state.window.txtRec, c.shown) << c.text;
    EXPECT_EQ(bench.state.recordsPerFile, c.recordsPerFile) << c.text;
  }
}

// Both input boxes feed the single state.inputPath, so the later call replaces the earlier path,
// whichever box it came from.
TEST(InputBoxes, WhicheverChangedLastNamesTheInput) {
  TestBench bench;
  RunState& state = bench.state;
  OnInputPathChanged(state, "/data/file0001.dat");  // txtIPF
  OnInputPathChanged(state, "/data/taxil.dat");     // txtIPF1
  EXPECT_EQ(state.inputPath, "/data/taxil.dat");
  OnReportPathChanged(state, "/tmp/report.txt");
  EXPECT_EQ(state.reportPath, "/tmp/report.txt");
  // The handler changed state.reportPath alone; the text of the single-file box still holds the
  // default from the load step.
  EXPECT_EQ(state.window.txtSingFile, DefaultReportPath()) << "the two output names are apart";
}

}  // namespace
}  // namespace varnex
