#include "core/run_manifest.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <nlohmann/json.hpp>

#include "core/app_info.h"

namespace varnex {
namespace {

using Json = nlohmann::ordered_json;

// The keys of the manifest's top level: program, version, manifestVersion, inputs, options,
// files, counts, damagedStretches, warnings, completed.
constexpr std::size_t kTopLevelKeys = 10;

// How the manifest writes a byte that is not UTF-8 in a text other than a path (a warning that
// names an input): as U+FFFD. Paths are escaped instead (PathText), without loss.
constexpr Json::error_handler_t kNotUtf8 = Json::error_handler_t::replace;

// The length of the UTF-8 sequence at `at` (1 to 4), or 0 when the bytes there are none: a
// stray continuation byte, a sequence cut short, an overlong form, a surrogate or a code point
// above U+10FFFF.
std::size_t Utf8SequenceAt(const std::string& text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80)
    return 1;
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    low = lead == 0xE0 ? 0xA0 : 0x80;
    high = lead == 0xED ? 0x9F : 0xBF;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    low = lead == 0xF0 ? 0x90 : 0x80;
    high = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    return 0;
  }
  if (at + length > text.size() || byte(1) < low || byte(1) > high)
    return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF)
      return 0;
  }
  return length;
}

bool IsUtf8(const std::string& text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = Utf8SequenceAt(text, at);
    if (length == 0)
      return false;
    at += length;
  }
  return true;
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

// A path in the escaped form: each byte that is not UTF-8 as \xHH, each backslash as \\.
std::string Escaped(const std::string& path) {
  std::string text;
  for (std::size_t at = 0; at < path.size();) {
    const std::size_t length = Utf8SequenceAt(path, at);
    if (length == 0) {
      const auto byte = static_cast<unsigned char>(path[at]);
      text += "\\x";
      text += kHexDigits[byte >> 4];
      text += kHexDigits[byte & 15];
      ++at;
    } else if (path[at] == '\\') {
      text += "\\\\";
      ++at;
    } else {
      text.append(path, at, length);
      at += length;
    }
  }
  return text;
}

// The value of an uppercase hex digit as Escaped writes it, or -1.
int HexDigit(char c) {
  const char* const at = c == '\0' ? nullptr : std::strchr(kHexDigits, c);
  return at == nullptr ? -1 : static_cast<int>(at - kHexDigits);
}

// The bytes of a path in the escaped form; false when the text is no such form.
bool Unescaped(const std::string& text, std::string& path) {
  path.clear();
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '\\') {
      path += text[at];
    } else if (at + 1 < text.size() && text[at + 1] == '\\') {
      path += '\\';
      ++at;
    } else if (at + 3 < text.size() && text[at + 1] == 'x' && HexDigit(text[at + 2]) >= 0 &&
               HexDigit(text[at + 3]) >= 0) {
      path += static_cast<char>(HexDigit(text[at + 2]) * 16 + HexDigit(text[at + 3]));
      at += 3;
    } else {
      return false;
    }
  }
  return true;
}

// "2026-12-22T10:20:21Z" from seconds since 1970: the civil date of the day number.
std::string UtcTime(std::int64_t seconds) {
  const std::int64_t days = (seconds >= 0 ? seconds : seconds - 86399) / 86400;
  const std::int64_t inDay = seconds - days * 86400;
  const std::int64_t z = days + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t dayOfEra = z - era * 146097;
  const std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
  const std::int64_t day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
  const std::int64_t month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
  const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  char text[128];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lldZ",
                static_cast<long long>(year), static_cast<long long>(month),
                static_cast<long long>(day), static_cast<long long>(inDay / 3600),
                static_cast<long long>(inDay / 60 % 60), static_cast<long long>(inDay % 60));
  return text;
}

Json InputJson(const ManifestInput& input) {
  const bool escaped =
      !IsUtf8(input.path) || !IsUtf8(input.absolutePath) || !IsUtf8(input.resolvedPath);
  const auto kept = [escaped](const std::string& path) { return escaped ? Escaped(path) : path; };
  return {{"path", kept(input.path)},
          {"absolutePath", kept(input.absolutePath)},
          {"resolvedPath", kept(input.resolvedPath)},
          {"pathsEscaped", escaped},
          {"size", input.size},
          {"modified", UtcTime(input.modified)},
          {"header",
           {{"reportTakenOn", input.takenOn},
            {"reportTakenTime", input.takenTime},
            {"volumeName", input.volumeName},
            {"fileName", input.idficName},
            {"reportType", input.reportType},
            {"reportTakenFrom", input.fromDisk}}}};
}

Json OptionsJson(const ManifestOptions& options) {
  Json json = {{"mode", options.mode}};
  if (options.mode == "records")
    json["recordsPerFile"] = options.recordsPerFile;
  json["form"] = options.form;
  if (options.form == "delimited")
    json["delimiter"] = options.delimiter;
  json["fields"] = options.fields;
  json["selection"] = options.selected ? "selected" : "all";
  if (options.selected) {
    json["callingFilter"] = options.callingFilter;
    json["calledFilter"] = options.calledFilter;
  }
  return json;
}

Json DamageJson(const ManifestDamage& damage) {
  const DamagedStretch& stretch = damage.stretch;
  return {{"input", damage.input},
          {"firstBlock", stretch.firstBlock},
          {"lastBlock", stretch.lastBlock},
          {"offset", stretch.offset},
          {"blankBlocks", stretch.blankBlocks},
          {"blankRecords", stretch.blankRecords},
          {"calls", stretch.Calls()}};
}

}  // namespace

ManifestFile* RunManifest::Find(const std::string& name) {
  const auto found = index_.find(name);
  return found == index_.end() ? nullptr : &files_[found->second];
}

bool RunManifest::AnyMade() const {
  return std::any_of(files_.begin(), files_.end(), [](const ManifestFile& f) { return f.made; });
}

bool RunManifest::Add(const std::string& name) {
  if (!index_.emplace(name, files_.size()).second)
    return false;
  ManifestFile file;
  file.name = name;
  files_.push_back(std::move(file));
  return true;
}

std::string RunManifest::Text() const {
  Json inputList = Json::array();
  for (const ManifestInput& input : inputs)
    inputList.push_back(InputJson(input));
  Json fileList = Json::array();
  fileList.get_ref<Json::array_t&>().reserve(files_.size());
  for (const ManifestFile& file : files_) {
    if (completed && !file.made)
      continue;
    Json entry = Json::object();
    entry["name"] = file.name;
    entry["lines"] = file.lines;
    entry["bytes"] = file.bytes;
    fileList.push_back(std::move(entry));
  }
  // Built in place: the lists are moved into the document, not copied. Its keys are kept in a
  // vector whose entries are copied, not moved, when it grows: room for all of them first, so
  // that the list of files is never copied.
  Json json = Json::object();
  json.get_ref<Json::object_t&>().reserve(kTopLevelKeys);
  json["program"] = kAppTitle;
  json["version"] = kVersionText;
  json["manifestVersion"] = kManifestVersion;
  json["inputs"] = std::move(inputList);
  json["options"] = OptionsJson(options);
  json["files"] = std::move(fileList);
  json["counts"] = {{"blocks", counts.blocks},
                    {"recordsRead", counts.recordsRead},
                    {"linesWritten", counts.linesWritten},
                    {"notSelected", counts.notSelected},
                    {"blank", counts.blank},
                    {"endOfDataRecordMet", counts.endOfDataMet},
                    {"damagedBlocksSkipped", counts.damagedBlocksSkipped},
                    {"damagedRecords", counts.damagedRecords}};
  Json damageList = Json::array();
  for (const ManifestDamage& stretch : damage)
    damageList.push_back(DamageJson(stretch));
  json["damagedStretches"] = std::move(damageList);
  json["warnings"] = warnings;
  json["completed"] = completed;
  assert(json.size() <= kTopLevelKeys);
  return json.dump(2, ' ', false, kNotUtf8) + "\n";
}

std::string AsKeptInFirstVersion(const std::string& path) {
  return Json::parse(Json(path).dump(-1, ' ', false, kNotUtf8)).get<std::string>();
}

namespace {

// The path `key` of an input entry, unescaped where the entry says its paths are escaped;
// false when it is missing or no path.
bool PathOfEntry(const Json& input, const char* key, bool escaped, std::string& path) {
  const auto found = input.find(key);
  if (found == input.end() || !found->is_string())
    return false;
  if (!escaped) {
    path = found->get<std::string>();
    return true;
  }
  return Unescaped(found->get<std::string>(), path);
}

}  // namespace

bool ReadManifest(const std::string& text, EarlierManifest& manifest) {
  manifest = {};
  const Json json = Json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_object() || json.value("program", "") != kAppTitle)
    return false;
  const auto inputs = json.find("inputs");
  const auto files = json.find("files");
  if (inputs == json.end() || !inputs->is_array() || files == json.end() || !files->is_array())
    return false;
  if (const auto version = json.find("manifestVersion"); version != json.end()) {
    if (!version->is_number_integer() || version->get<std::int64_t>() < 2 ||
        version->get<std::int64_t>() > kManifestVersion)
      return false;
    manifest.version = static_cast<int>(version->get<std::int64_t>());
  }
  for (const Json& input : *inputs) {
    if (!input.is_object())
      return false;
    EarlierManifest::Input entry;
    if (manifest.version == 1) {
      if (!PathOfEntry(input, "absolutePath", false, entry.absolutePath))
        return false;
    } else {
      const auto escaped = input.find("pathsEscaped");
      if (escaped == input.end() || !escaped->is_boolean())
        return false;
      if (!PathOfEntry(input, "absolutePath", *escaped, entry.absolutePath) ||
          !PathOfEntry(input, "resolvedPath", *escaped, entry.resolvedPath))
        return false;
    }
    manifest.inputs.push_back(std::move(entry));
  }
  for (const Json& file : *files) {
    if (!file.is_object() || !file.contains("name") || !file["name"].is_string())
      return false;
    manifest.fileNames.push_back(file["name"].get<std::string>());
  }
  return true;
}

}  // namespace varnex
