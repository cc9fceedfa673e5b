/*
 * Makes a test's folder under the test drive or the system's temporary folder, deletes it in the
 * destructor, and reads, writes and lists files for the tests.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace varnex::testing {

std::string TestDriveRoot() {
#ifdef _WIN32
  const char* drive = std::getenv("VARNEX_TEST_DRIVE");
  // An empty variable counts as unset; "M:" becomes "M:\", since "M:" alone means that drive's
  // current folder.
  if (drive != nullptr && *drive != '\0')
    return std::string(drive) + "\\";
#endif
  return "";
}

#ifdef _WIN32
TempDir::TempDir() {
  const std::string drive = TestDriveRoot();
  const std::filesystem::path base =
      drive.empty() ? std::filesystem::temp_directory_path() : port::PathOf(drive);
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path folder =
        base / ("varnex-test-" + std::to_string(random() % 1000000000u));
    std::error_code error;
    // Also false when the name already exists, so an older folder is not reused and another number
    // is tried.
    if (std::filesystem::create_directory(folder, error)) {
      path_ = folder;
      return;
    }
  }
  throw std::runtime_error("no test folder could be made");
}
#else
TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "varnex-test-XXXXXX").string();
  // mkdtemp writes the chosen name over the six X's, so pattern then holds the real path.
  if (mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("mkdtemp failed");
  path_ = std::filesystem::canonical(pattern);
}
#endif

TempDir::~TempDir() {
  std::error_code ignored;
  // Without the owner's rights on the folder, remove_all could not delete its entries; the error
  // code keeps failures from throwing here.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string ReadFileBytes(const std::string& path) {
  // Binary mode keeps CR LF pairs unchanged on Windows.
  std::ifstream in(port::PathOf(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(port::PathOf(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::set<std::string> FilesIn(const std::string& folder) {
  std::set<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    names.insert(entry.path().filename().string());
  return names;
}

}  // namespace varnex::testing
