#include "core/text_viewer.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string_view>

extern char** environ;

namespace varnex {
namespace {

constexpr std::string_view kPlainText = "text/plain";

// Text editors tried, in this order, when no default for text/plain is configured.
constexpr const char* kKnownEditors[] = {
    "gnome-text-editor", "gedit",   "kwrite", "kate", "mousepad", "pluma", "xed",
    "featherpad",        "leafpad", "geany",
};

std::string EnvOr(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::string(value) : fallback;
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0')
    return home;
  const passwd* entry = getpwuid(getuid());
  return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "";
}

std::vector<std::string> SplitOn(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find(separator, start), text.size());
    if (end > start)
      parts.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// Only absolute folders count: a relative entry would make the lookup depend on the current
// folder.
std::vector<std::string> FolderList(const char* name, const std::string& fallback) {
  std::vector<std::string> folders;
  for (std::string& folder : SplitOn(EnvOr(name, fallback), ':')) {
    if (folder.front() == '/')
      folders.push_back(std::move(folder));
  }
  return folders;
}

std::vector<std::string> ConfigFolders() {
  std::vector<std::string> folders = FolderList("XDG_CONFIG_HOME", HomeFolder() + "/.config");
  for (std::string& folder : FolderList("XDG_CONFIG_DIRS", "/etc/xdg")) {
    folders.push_back(std::move(folder));
  }
  return folders;
}

// The applications folders of the XDG data folders, most important first.
std::vector<std::string> ApplicationFolders() {
  std::vector<std::string> folders = FolderList("XDG_DATA_HOME", HomeFolder() + "/.local/share");
  for (std::string& folder : FolderList("XDG_DATA_DIRS", "/usr/local/share:/usr/share")) {
    folders.push_back(std::move(folder));
  }
  for (std::string& folder : folders)
    folder += "/applications";
  return folders;
}

bool IsRegularFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsExecutableFile(const std::string& path) {
  return IsRegularFile(path) && access(path.c_str(), X_OK) == 0;
}

// The absolute path of a program: as given when it holds a slash, else from PATH. Empty and
// relative PATH entries are skipped, so nothing is started from the current folder.
std::string FindProgram(const std::string& name) {
  if (name.empty())
    return "";
  if (name.find('/') != std::string::npos) {
    return name.front() == '/' && IsExecutableFile(name) ? name : "";
  }
  for (const std::string& folder : FolderList("PATH", "/usr/local/bin:/usr/bin:/bin")) {
    const std::string candidate = folder + "/" + name;
    if (IsExecutableFile(candidate))
      return candidate;
  }
  return "";
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

// The value of `key` in `group` of a desktop-entry style file (mimeapps.list, .desktop); the
// localised forms key[xx] are other keys. Empty when absent.
std::string ReadKey(const std::string& file, std::string_view group, std::string_view key) {
  std::ifstream in(file);
  std::string line;
  bool inGroup = false;
  while (std::getline(in, line)) {
    const std::string_view text = Trim(line);
    if (text.empty() || text.front() == '#')
      continue;
    if (text.front() == '[') {
      inGroup = text.size() == group.size() + 2 && text.substr(1, group.size()) == group &&
                text.back() == ']';
      continue;
    }
    if (!inGroup)
      continue;
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos || Trim(text.substr(0, equals)) != key)
      continue;
    return std::string(Trim(text.substr(equals + 1)));
  }
  return "";
}

void AddIds(std::vector<std::string>& ids, const std::string& value) {
  for (std::string& id : SplitOn(value, ';')) {
    bool known = false;
    for (const std::string& existing : ids)
      known = known || existing == id;
    if (!known)
      ids.push_back(std::move(id));
  }
}

// The desktop ids associated with text/plain, most wanted first: the defaults of the
// mimeapps.list files (desktop-specific ones before the general one in each folder), the old
// defaults.list files, the added associations, and the cache of installed applications.
std::vector<std::string> PlainTextDesktopIds() {
  std::vector<std::string> desktops;
  for (std::string& desktop : SplitOn(EnvOr("XDG_CURRENT_DESKTOP", ""), ':')) {
    for (char& c : desktop)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    desktops.push_back(std::move(desktop));
  }
  std::vector<std::string> lists;
  std::vector<std::string> folders = ConfigFolders();
  const std::vector<std::string> applications = ApplicationFolders();
  folders.insert(folders.end(), applications.begin(), applications.end());
  for (const std::string& folder : folders) {
    for (const std::string& desktop : desktops) {
      lists.push_back(folder + "/" + desktop + "-mimeapps.list");
    }
    lists.push_back(folder + "/mimeapps.list");
  }

  std::vector<std::string> ids;
  for (const std::string& list : lists) {
    AddIds(ids, ReadKey(list, "Default Applications", kPlainText));
  }
  for (const std::string& folder : applications) {
    AddIds(ids, ReadKey(folder + "/defaults.list", "Default Applications", kPlainText));
  }
  for (const std::string& list : lists) {
    AddIds(ids, ReadKey(list, "Added Associations", kPlainText));
  }
  for (const std::string& folder : applications) {
    AddIds(ids, ReadKey(folder + "/mimeinfo.cache", "MIME Cache", kPlainText));
  }
  return ids;
}

// The file of a desktop id under one applications folder: a "-" in the id may stand for a
// sub-folder ("kde-kate.desktop" may be kde/kate.desktop).
std::string FindDesktopFile(const std::string& folder, const std::string& id) {
  if (id.find('/') != std::string::npos || id.empty())
    return "";
  const std::string direct = folder + "/" + id;
  if (IsRegularFile(direct))
    return direct;
  for (std::size_t dash = id.find('-'); dash != std::string::npos; dash = id.find('-', dash + 1)) {
    const std::string inner =
        FindDesktopFile(folder + "/" + id.substr(0, dash), id.substr(dash + 1));
    if (!inner.empty())
      return inner;
  }
  return "";
}

// A desktop-entry string value with its escapes \s \n \t \r \\ resolved.
std::string UnescapeValue(std::string_view value) {
  std::string text;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      text += value[i];
      continue;
    }
    const char next = value[++i];
    switch (next) {
      case 's':
        text += ' ';
        break;
      case 'n':
        text += '\n';
        break;
      case 't':
        text += '\t';
        break;
      case 'r':
        text += '\r';
        break;
      default:
        text += '\\';
        text += next;
        break;
    }
  }
  return text;
}

bool IsTrue(const std::string& value) {
  return value == "true";
}

// The argument vector that one desktop file gives for `path`, or nothing when the entry is
// hidden, no application, needs a terminal, or names a program that is not installed.
std::optional<std::vector<std::string>> DesktopEntryArguments(const std::string& file,
                                                              const std::string& path) {
  constexpr std::string_view kGroup = "Desktop Entry";
  const std::string type = ReadKey(file, kGroup, "Type");
  if ((!type.empty() && type != "Application") || IsTrue(ReadKey(file, kGroup, "Hidden")) ||
      IsTrue(ReadKey(file, kGroup, "Terminal"))) {
    return std::nullopt;
  }
  const std::string tryExec = UnescapeValue(ReadKey(file, kGroup, "TryExec"));
  if (!tryExec.empty() && FindProgram(tryExec).empty())
    return std::nullopt;
  std::optional<std::vector<std::string>> arguments =
      ViewerArguments(UnescapeValue(ReadKey(file, kGroup, "Exec")), path);
  if (!arguments)
    return std::nullopt;
  std::string program = FindProgram(arguments->front());
  if (program.empty())
    return std::nullopt;
  arguments->front() = std::move(program);
  return arguments;
}

// A relative path made absolute against the current folder, so that the viewer finds the file
// whatever folder it works in, and a name starting with "-" is never taken for an option.
std::string AbsolutePath(const std::string& path) {
  if (path.empty() || path.front() == '/')
    return path;
  std::string folder(4096, '\0');
  if (getcwd(folder.data(), folder.size()) == nullptr)
    return "./" + path;
  folder.resize(folder.find('\0'));
  return folder + "/" + path;
}

// Starts `arguments` (argv[0] an absolute path) detached: an intermediate child forks the
// viewer and ends at once, so the viewer is never our child and leaves no zombie. A pipe closed
// on exec tells whether the exec succeeded. Between fork and exec only async-signal-safe calls
// are made; everything they need is prepared before.
bool StartDetached(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0)
    return false;
  const int devNull = open("/dev/null", O_RDONLY | O_CLOEXEC);

  const pid_t child = fork();
  if (child < 0) {
    close(report[0]);
    close(report[1]);
    if (devNull >= 0)
      close(devNull);
    return false;
  }
  if (child == 0) {
    close(report[0]);
    const pid_t viewer = fork();
    if (viewer == 0) {
      setsid();
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      signal(SIGPIPE, SIG_DFL);
      if (devNull >= 0)
        dup2(devNull, STDIN_FILENO);
      execve(argv[0], argv.data(), environ);
    }
    const int failure = viewer <= 0 ? errno : 0;
    if (failure != 0) {
      [[maybe_unused]] const ssize_t written = write(report[1], &failure, sizeof failure);
    }
    _exit(failure == 0 ? 0 : 127);
  }

  close(report[1]);
  if (devNull >= 0)
    close(devNull);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int failure = 0;
  ssize_t got = 0;
  do {
    got = read(report[0], &failure, sizeof failure);
  } while (got < 0 && errno == EINTR);
  close(report[0]);
  return got == 0;
}

}  // namespace

std::optional<std::vector<std::string>> ViewerArguments(const std::string& exec,
                                                        const std::string& path) {
  // Split into words, with the double quotes and the four backslash escapes inside them.
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  bool quoted = false;
  for (std::size_t i = 0; i < exec.size(); ++i) {
    const char c = exec[i];
    if (quoted) {
      if (c == '"') {
        quoted = false;
      } else if (c == '\\' && i + 1 < exec.size() &&
                 std::string_view("\"`$\\").find(exec[i + 1]) != std::string_view::npos) {
        word += exec[++i];
      } else {
        word += c;
      }
    } else if (c == ' ' || c == '\t' || c == '\n') {
      if (inWord)
        words.push_back(std::move(word));
      word.clear();
      inWord = false;
    } else {
      inWord = true;
      if (c == '"') {
        quoted = true;
      } else {
        word += c;
      }
    }
  }
  if (quoted)
    return std::nullopt;
  if (inWord)
    words.push_back(std::move(word));
  if (words.empty())
    return std::nullopt;

  // Field codes: the file codes take the path inside their word, %% is a percent sign, and any
  // other code is dropped, with its word when nothing else is left of it. The program's own
  // word takes no code.
  std::vector<std::string> arguments;
  bool pathGiven = false;
  for (std::size_t w = 0; w < words.size(); ++w) {
    const std::string& text = words[w];
    std::string argument;
    bool hadCode = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '%' || i + 1 == text.size()) {
        argument += text[i];
        continue;
      }
      const char code = text[++i];
      if (code == '%') {
        argument += '%';
        continue;
      }
      if (w == 0)
        return std::nullopt;
      hadCode = true;
      if ((code == 'f' || code == 'F' || code == 'u' || code == 'U') && !pathGiven) {
        argument += path;
        pathGiven = true;
      }
    }
    if (w == 0 && argument.empty())
      return std::nullopt;
    if (argument.empty() && hadCode)
      continue;
    arguments.push_back(std::move(argument));
  }
  if (arguments.empty())
    return std::nullopt;
  if (!pathGiven)
    arguments.push_back(path);
  return arguments;
}

std::vector<std::vector<std::string>> TextViewerCandidates(const std::string& path) {
  const std::string file = AbsolutePath(path);
  std::vector<std::vector<std::string>> candidates;
  const std::vector<std::string> folders = ApplicationFolders();
  for (const std::string& id : PlainTextDesktopIds()) {
    for (const std::string& folder : folders) {
      const std::string desktopFile = FindDesktopFile(folder, id);
      if (desktopFile.empty())
        continue;
      if (auto arguments = DesktopEntryArguments(desktopFile, file)) {
        candidates.push_back(std::move(*arguments));
      }
      break;  // the first folder that holds the id decides for it
    }
  }
  for (const char* editor : kKnownEditors) {
    std::string program = FindProgram(editor);
    if (!program.empty())
      candidates.push_back({std::move(program), file});
  }
  return candidates;
}

bool OpenInTextViewer(const std::string& path) {
  if (path.empty())
    return false;
  for (const std::vector<std::string>& arguments : TextViewerCandidates(path)) {
    if (StartDetached(arguments))
      return true;
  }
  return false;
}

}  // namespace varnex
