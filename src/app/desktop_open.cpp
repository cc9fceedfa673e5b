#include "app/desktop_open.h"

#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

namespace varnex::app {
namespace {

// Text editors tried, in this order, when no application for text/plain could be started.
constexpr std::array<const char*, 10> kKnownEditors = {
    "gnome-text-editor", "gedit",   "kwrite", "kate", "mousepad", "pluma", "xed",
    "featherpad",        "leafpad", "geany",
};

struct ObjectRelease {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using Ref = std::unique_ptr<T, ObjectRelease>;

struct TextRelease {
  void operator()(char* text) const { g_free(text); }
};
using Text = std::unique_ptr<char, TextRelease>;

// The applications for `contentType`, the default first, each once.
std::vector<Ref<GAppInfo>> ApplicationsFor(const char* contentType) {
  std::vector<Ref<GAppInfo>> applications;
  if (GAppInfo* preferred = g_app_info_get_default_for_type(contentType, FALSE))
    applications.emplace_back(preferred);
  GList* recommended = g_app_info_get_recommended_for_type(contentType);
  for (GList* item = recommended; item != nullptr; item = item->next) {
    Ref<GAppInfo> application(G_APP_INFO(item->data));
    bool known = false;
    for (const Ref<GAppInfo>& earlier : applications)
      known = known || g_app_info_equal(earlier.get(), application.get());
    if (!known)
      applications.push_back(std::move(application));
  }
  g_list_free(recommended);
  return applications;
}

bool LaunchAny(const std::vector<Ref<GAppInfo>>& applications, GFile* file) {
  GList files = {file, nullptr, nullptr};
  for (const Ref<GAppInfo>& application : applications) {
    GError* error = nullptr;
    if (g_app_info_launch(application.get(), &files, nullptr, &error))
      return true;
    g_clear_error(&error);
  }
  return false;
}

bool IsExecutableFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The absolute path of a program found on PATH. Empty and relative entries are skipped, so that
// nothing is started from the current folder.
std::string FindOnPath(std::string_view name) {
  const char* path = std::getenv("PATH");
  const std::string_view folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  for (std::size_t start = 0; start <= folders.size();) {
    const std::size_t end = std::min(folders.find(':', start), folders.size());
    const std::string_view folder = folders.substr(start, end - start);
    start = end + 1;
    if (folder.empty() || folder.front() != '/')
      continue;
    std::string candidate = std::string(folder) + "/" + std::string(name);
    if (IsExecutableFile(candidate))
      return candidate;
  }
  return "";
}

// Starts `program` with `path` as its one argument, detached from us.
bool Spawn(const std::string& program, const std::string& path) {
  std::array<char*, 3> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(path.c_str()),
                               nullptr};
  GError* error = nullptr;
  const bool started = g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_STDIN_FROM_DEV_NULL,
                                     nullptr, nullptr, nullptr, &error);
  g_clear_error(&error);
  return started;
}

bool SpawnKnownEditor(GFile* file) {
  const Text path(g_file_get_path(file));
  if (path == nullptr)
    return false;
  for (const char* editor : kKnownEditors) {
    const std::string program = FindOnPath(editor);
    if (!program.empty() && Spawn(program, path.get()))
      return true;
  }
  return false;
}

// The file of `path`, a relative path taken from the current folder, so that the program finds
// it whatever folder it works in and a name starting with "-" is never taken for an option.
Ref<GFile> FileOf(const std::string& path) {
  return Ref<GFile>(g_file_new_for_path(path.c_str()));
}

}  // namespace

bool OpenInTextViewer(const std::string& path) {
  if (path.empty())
    return false;
  const Ref<GFile> file = FileOf(path);
  return LaunchAny(ApplicationsFor("text/plain"), file.get()) || SpawnKnownEditor(file.get());
}

bool OpenFolder(const std::string& path) {
  if (path.empty())
    return false;
  const Ref<GFile> file = FileOf(path);
  return LaunchAny(ApplicationsFor("inode/directory"), file.get());
}

}  // namespace varnex::app
