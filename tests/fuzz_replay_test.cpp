// Replays every input of the fuzz corpus, and every input that ever found a fault, through the
// fuzz targets compiled into this test: a target that aborts on a broken promise, or a
// sanitizer report in a sanitized build, fails the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "fuzz_target.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct Target {
  const char* name;
  int (*run)(const std::uint8_t* data, std::size_t size);
};

void PrintTo(const Target& target, std::ostream* out) {
  *out << target.name;
}

// The files of fuzz/<kind>/<target>, in name order; none when the folder does not exist.
std::vector<fs::path> InputsOf(const std::string& kind, const std::string& target) {
  std::vector<fs::path> files;
  std::error_code error;
  for (const auto& entry :
       fs::directory_iterator(fs::path(VARNEX_SOURCE_DIR) / "fuzz" / kind / target, error)) {
    if (entry.is_regular_file())
      files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

class FuzzReplay : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzReplay, CorpusAndRegressionsRunClean) {
  const Target& target = GetParam();
  const std::vector<fs::path> corpus = InputsOf("corpus", target.name);
  EXPECT_FALSE(corpus.empty()) << "no seed corpus for " << target.name;
  std::vector<fs::path> inputs = corpus;
  for (const fs::path& regression : InputsOf("regressions", target.name))
    inputs.push_back(regression);
  for (const fs::path& file : inputs) {
    SCOPED_TRACE(file.string());
    const std::string bytes = varnex::testing::ReadFileBytes(file.string());
    EXPECT_EQ(target.run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Targets, FuzzReplay,
    ::testing::Values(Target{"label", &FuzzLabel}, Target{"call_record", &FuzzCallRecord},
                      Target{"taxil_body", &FuzzTaxilBody}, Target{"extraction", &FuzzExtraction},
                      Target{"taxil_report", &FuzzTaxilReport}),
    [](const ::testing::TestParamInfo<Target>& info) { return std::string(info.param.name); });

}  // namespace
