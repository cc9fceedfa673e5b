// The manifest as text and back: paths kept without loss, whatever their bytes; manifests of the
// first version still read; anything of another shape no manifest.
#include "core/run_manifest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varnex {
namespace {

// Gives each path two different prefixes, so a reader that mixed up the two fields would be
// caught: "f.dat" is stored as "/data/f.dat" and as "/tapes/f.dat". The one output file name is
// the same for any list of paths.
std::string TextOf(const std::vector<std::string>& paths) {
  RunManifest manifest;
  for (const std::string& path : paths) {
    ManifestInput input;
    input.path = path;
    input.absolutePath = "/data/" + path;
    input.resolvedPath = "/tapes/" + path;
    manifest.inputs.push_back(input);
  }
  manifest.Add("Det_05-5-1.txt");
  return manifest.Text();
}

// Every byte of a path comes back as it was written: UTF-8 as it is, any byte that is not (a
// stray byte, an overlong form, a surrogate, a sequence cut short) escaped, and a backslash
// beside them.
TEST(RunManifest, PathsComeBackByteForByte) {
  // The order matters: entries 1 and 2 are compared with each other at the end of the test.
  // "\\x41.dat" is a literal backslash followed by x41, which must not come back as "A.dat". The
  // last entry has the form of a four-byte sequence but would stand for 0x110000, one past the
  // highest code point, so it is not UTF-8 either.
  const std::vector<std::string> paths = {
      "file0001.dat", "a\xff.dat",        "a\xfe.dat",        "caf\xc3\xa9.dat",
      "\xc0\xaf.dat", "\xed\xa0\x80.dat", "cut\xe2\x82",      "back\\slash\xff",
      "back\\slash",  "\\x41.dat",        "\xf4\x90\x80\x80",
  };
  const std::string text = TextOf(paths);
  EarlierManifest read;
  ASSERT_TRUE(ReadManifest(text, read)) << text;
  EXPECT_EQ(read.version, kManifestVersion);
  // A fatal check, because the loop below indexes read.inputs by the positions of paths.
  ASSERT_EQ(read.inputs.size(), paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) {
    EXPECT_EQ(read.inputs[i].absolutePath, "/data/" + paths[i]) << i;
    EXPECT_EQ(read.inputs[i].resolvedPath, "/tapes/" + paths[i]) << i;
  }
  EXPECT_EQ(read.fileNames, std::vector<std::string>{"Det_05-5-1.txt"});
  // Two names one byte apart stay two names.
  EXPECT_NE(read.inputs[1].absolutePath, read.inputs[2].absolutePath);
}

// One text and what reading it must give. The name becomes part of the test's name, so it has to
// be unique and made of letters and digits; version is compared only where manifest is true, so
// the 0 of the refused cases is never checked.
struct ShapeCase {
  const char* name;
  std::string text;
  bool manifest;
  int version;
};

class ManifestShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ManifestShapeTest, IsReadOrIsNoManifest) {
  const ShapeCase& c = GetParam();
  EarlierManifest read;
  EXPECT_EQ(ReadManifest(c.text, read), c.manifest);
  if (c.manifest) {
    EXPECT_EQ(read.version, c.version);
  }
}

// Has neither manifestVersion nor resolvedPath, and that makes it version 1; its "version" of
// "3.7.5" has no part in that number.
const std::string kFirstVersion =
    R"({"program": "Varnex", "version": "3.7.5", "inputs": [{"path": "f.dat",)"
    R"( "absolutePath": "/data/f.dat", "size": 1, "header": {"volumeName": "V"}}],)"
    R"( "files": [{"name": "Det_05-5-1.txt", "lines": 1}], "completed": true})";

// Most refused cases break one thing in an otherwise readable text. The cut at 60 characters falls
// right after the key "path" of the first input, so the JSON is incomplete. In BadEscape the JSON
// text \\q gives a path with one backslash before q, which is no valid escape once pathsEscaped is
// true. DeepElsewhere nests 100000 lists under a key the manifest does not use and must still be
// read, so the depth of ignored values may neither fail the reading nor exhaust the stack.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ManifestShapeTest,
    ::testing::Values(
        ShapeCase{"FirstVersion", kFirstVersion, true, 1},
        ShapeCase{"SecondVersion", TextOf({"f.dat"}), true, 2},
        ShapeCase{"NoInputs", R"({"program": "Varnex", "inputs": [], "files": []})", true, 1},
        ShapeCase{"Truncated", kFirstVersion.substr(0, 60), false, 0},
        ShapeCase{"NotJson", "\x01\x02 binary", false, 0}, ShapeCase{"Empty", "", false, 0},
        ShapeCase{"AnotherProgram", R"({"program": "X", "inputs": [], "files": []})", false, 0},
        ShapeCase{"InputsNoList", R"({"program": "Varnex", "inputs": {}, "files": []})", false, 0},
        ShapeCase{"InputNoObject", R"({"program": "Varnex", "inputs": ["/f"], "files": []})", false,
                  0},
        ShapeCase{"InputWithoutPath",
                  R"({"program": "Varnex", "inputs": [{"path": "f"}], "files": []})", false, 0},
        ShapeCase{"PathNoText",
                  R"({"program": "Varnex", "inputs": [{"absolutePath": 7}], "files": []})", false,
                  0},
        ShapeCase{"NameNoText",
                  R"({"program": "Varnex", "inputs": [], "files": [{"name": ["x"]}]})", false, 0},
        ShapeCase{"NoFiles", R"({"program": "Varnex", "inputs": []})", false, 0},
        ShapeCase{"LaterVersion",
                  R"({"program": "Varnex", "manifestVersion": 9, "inputs": [], "files": []})",
                  false, 0},
        ShapeCase{"SecondVersionWithoutEscapeField",
                  R"({"program": "Varnex", "manifestVersion": 2, "inputs": [{"absolutePath": )"
                  R"("/f", "resolvedPath": "/f"}], "files": []})",
                  false, 0},
        ShapeCase{"BadEscape",
                  R"({"program": "Varnex", "manifestVersion": 2, "inputs": [{"absolutePath": )"
                  R"("/f\\q", "resolvedPath": "/f", "pathsEscaped": true}], "files": []})",
                  false, 0},
        ShapeCase{"DeepElsewhere",
                  R"({"program": "Varnex", "inputs": [], "files": [], "x": )" +
                      std::string(100000, '[') + std::string(100000, ']') + "}",
                  true, 1}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace varnex
