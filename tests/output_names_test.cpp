// The names of the output files: made for every form, and recognised in every form and in no
// other name, so that a folder's files of an unknown run are told from files of its owner's.
#include "detail/output_names.h"

#include <gtest/gtest.h>

namespace {

using varnex::ToolForm;

TEST(OutputNames, MadeWithTheEndingOfTheForm) {
  EXPECT_EQ(Modmain::SplitFileName(1, ToolForm::None), "file1.txt");
  EXPECT_EQ(Modmain::SplitFileName(12, ToolForm::Csv), "file12.csv");
  EXPECT_EQ(Modmain::SplitFileName(300, ToolForm::JsonLines), "file300.jsonl");
  EXPECT_EQ(Modmain::DateFileName("2005-5-1", ToolForm::None), "Det_05-5-1.txt");
  EXPECT_EQ(Modmain::DateFileName("2004-12-31", ToolForm::JsonLines), "Det_04-12-31.jsonl");
  // A damaged day can make a short date text: the name keeps what there is.
  EXPECT_EQ(Modmain::DateFileName("5", ToolForm::Csv), "Det_.csv");
}

// Every name a run makes is recognised, in each form; nothing else is.
TEST(OutputNames, RecognisesTheNamesOfEveryFormAndNoOther) {
  for (const ToolForm form : {ToolForm::None, ToolForm::Csv, ToolForm::JsonLines}) {
    for (const std::int64_t sequence : {1, 9, 10, 65000})
      EXPECT_TRUE(Modmain::IsOutputName(Modmain::SplitFileName(sequence, form))) << sequence;
    for (const char* date : {"2005-5-1", "2004-12-31", "2004-0-1", "20", ""})
      EXPECT_TRUE(Modmain::IsOutputName(Modmain::DateFileName(date, form))) << date;
  }
  const struct {
    const char* name;
    bool output;
  } cases[] = {
      {"Det_.txt", true},        {"Det_notes.txt", true},    {"Det_05-5-1.txt.csv", true},
      {"file.txt", false},       {"file1a.txt", false},      {"file-1.txt", false},
      {"file1.txt.bak", false},  {"File1.txt", false},       {"det_05-5-1.txt", false},
      {"Det_05-5-1.TXT", false}, {"Det_05-5-1.json", false}, {"Det_a/b.txt", false},
      {"Det_a\\b.txt", false},   {"notes.txt", false},       {"varnex-manifest.json", false},
      {".varnex-lock", false},   {"file1.txt ", false},      {"", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Modmain::IsOutputName(c.name), c.output) << c.name;
}

}  // namespace
