#include "core/run_manifest.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "core/app_info.h"

namespace varnex {
namespace {

using Json = nlohmann::ordered_json;

// How the manifest writes a byte that is not UTF-8 in a text other than a path (a warning that
// names an input): as U+FFFD. Paths are escaped instead (Escaped), without loss.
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
  // Rounds down, not towards zero, before 1970: -1 gives day -1 and second 86399, that is
  // 1969-12-31T23:59:59Z.
  const std::int64_t days = (seconds >= 0 ? seconds : seconds - 86399) / 86400;
  const std::int64_t inDay = seconds - days * 86400;
  // Counts days from 0000-03-01, so that a leap day ends its counted year; 146097 days make an era
  // of 400 years. Day 0 gives z 719468, era 4, dayOfEra 135080, yearOfEra 369 and dayOfYear 306.
  const std::int64_t z = days + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t dayOfEra = z - era * 146097;
  const std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Months count from March as 0: dayOfYear 306 gives monthIndex 10, day 1 and month 1. January
  // and February belong to the next civil year, here 369 + 1600 + 1 = 1970.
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

// The manifest's JSON written straight as text, in the layout of nlohmann's dump with an indent
// of two: no document is built, so that nothing is made, nor anything given back (which takes
// memory too), while a run that ran out of memory ends.
class JsonText {
 public:
  explicit JsonText(std::size_t room) { text_.reserve(room); }

  void OpenObject() { Open('{'); }
  void CloseObject() { Close('}'); }
  void OpenArray() { Open('['); }
  void CloseArray() { Close(']'); }
  // The name of an object's next member; its value follows.
  void Key(const char* key) {
    Item();
    text_ += '"';
    text_ += key;  // the manifest's own keys, which need no escape
    text_ += "\": ";
  }
  // An array's next value follows.
  void Item() {
    if (!levels_.empty() && levels_.back())
      text_ += ',';
    if (!levels_.empty())
      levels_.back() = true;
    text_ += '\n';
    text_.append(2 * levels_.size(), ' ');
  }
  void String(const std::string& value) {
    // Most texts (every file name) need no escape: they are copied as they are.
    const bool plain = std::all_of(value.begin(), value.end(), [](char c) {
      const auto byte = static_cast<unsigned char>(c);
      return byte >= 0x20 && byte < 0x80 && c != '"' && c != '\\';
    });
    if (!plain) {
      text_ += Json(value).dump(-1, ' ', false, kNotUtf8);
      return;
    }
    text_ += '"';
    text_ += value;
    text_ += '"';
  }
  void Number(std::int64_t value) { text_ += std::to_string(value); }
  void Bool(bool value) { text_ += value ? "true" : "false"; }
  void Strings(const std::vector<std::string>& values) {
    OpenArray();
    for (const std::string& value : values) {
      Item();
      String(value);
    }
    CloseArray();
  }

  std::string Take() { return std::move(text_) + "\n"; }

 private:
  void Open(char bracket) {
    text_ += bracket;
    levels_.push_back(0);
  }
  void Close(char bracket) {
    const bool items = levels_.back();
    levels_.pop_back();
    if (items) {
      text_ += '\n';
      text_.append(2 * levels_.size(), ' ');
    }
    text_ += bracket;
  }

  std::string text_;
  std::vector<char> levels_;  // whether each open object or array has an item yet
};

void WriteInput(JsonText& json, const ManifestInput& input) {
  const bool escaped =
      !IsUtf8(input.path) || !IsUtf8(input.absolutePath) || !IsUtf8(input.resolvedPath);
  const auto kept = [escaped](const std::string& path) { return escaped ? Escaped(path) : path; };
  json.OpenObject();
  json.Key("path");
  json.String(kept(input.path));
  json.Key("absolutePath");
  json.String(kept(input.absolutePath));
  json.Key("resolvedPath");
  json.String(kept(input.resolvedPath));
  json.Key("pathsEscaped");
  json.Bool(escaped);
  json.Key("size");
  json.Number(input.size);
  json.Key("modified");
  json.String(UtcTime(input.modified));
  json.Key("header");
  json.OpenObject();
  const std::pair<const char*, const std::string*> header[] = {
      {"reportTakenOn", &input.takenOn}, {"reportTakenTime", &input.takenTime},
      {"volumeName", &input.volumeName}, {"fileName", &input.idficName},
      {"reportType", &input.reportType}, {"reportTakenFrom", &input.fromDisk},
  };
  for (const auto& [key, value] : header) {
    json.Key(key);
    json.String(*value);
  }
  json.CloseObject();
  json.CloseObject();
}

void WriteOptions(JsonText& json, const ManifestOptions& options) {
  json.OpenObject();
  json.Key("mode");
  json.String(options.mode);
  if (options.mode == "records") {
    json.Key("recordsPerFile");
    json.Number(options.recordsPerFile);
  }
  json.Key("form");
  json.String(options.form);
  if (options.form == "delimited") {
    json.Key("delimiter");
    json.String(options.delimiter);
  }
  json.Key("fields");
  json.Strings(options.fields);
  json.Key("selection");
  json.String(options.selected ? "selected" : "all");
  if (options.selected) {
    json.Key("callingFilter");
    json.String(options.callingFilter);
    json.Key("calledFilter");
    json.String(options.calledFilter);
  }
  json.CloseObject();
}

void WriteCounts(JsonText& json, const ManifestCounts& counts) {
  json.OpenObject();
  const std::pair<const char*, std::int64_t> numbers[] = {
      {"blocks", counts.blocks},
      {"recordsRead", counts.recordsRead},
      {"linesWritten", counts.linesWritten},
      {"notSelected", counts.notSelected},
      {"blank", counts.blank},
  };
  for (const auto& [key, value] : numbers) {
    json.Key(key);
    json.Number(value);
  }
  json.Key("endOfDataRecordMet");
  json.Bool(counts.endOfDataMet);
  json.Key("damagedBlocksSkipped");
  json.Number(counts.damagedBlocksSkipped);
  json.Key("damagedRecords");
  json.Number(counts.damagedRecords);
  json.CloseObject();
}

void WriteDamage(JsonText& json, const ManifestDamage& damage) {
  const DamagedStretch& stretch = damage.stretch;
  json.OpenObject();
  json.Key("input");
  json.String(damage.input);
  const std::pair<const char*, std::int64_t> numbers[] = {
      {"firstBlock", stretch.firstBlock},
      {"lastBlock", stretch.lastBlock},
      {"offset", stretch.offset},
      {"blankBlocks", stretch.blankBlocks},
      {"blankRecords", stretch.blankRecords},
      {"calls", stretch.Calls()},
  };
  for (const auto& [key, value] : numbers) {
    json.Key(key);
    json.Number(value);
  }
  json.CloseObject();
}

}  // namespace

// The pointer leads into files_, so a later Add can move the entries and leave it dangling.
ManifestFile* RunManifest::Find(const std::string& name) {
  const auto found = index_.find(name);
  return found == index_.end() ? nullptr : &files_[found->second];
}

bool RunManifest::AnyMade() const {
  return std::any_of(files_.begin(), files_.end(), [](const ManifestFile& f) { return f.made; });
}

bool RunManifest::Add(const std::string& name) {
  // A name listed already makes no entry of the index (the date files of a run are listed again
  // at every open).
  if (!index_.try_emplace(name, files_.size()).second)
    return false;
  ManifestFile file;
  file.name = name;
  files_.push_back(std::move(file));
  return true;
}

std::string RunManifest::Text() const {
  // About the room one file's entry takes.
  JsonText json(4096 + 80 * files_.size());
  json.OpenObject();
  json.Key("program");
  json.String(kAppTitle);
  json.Key("version");
  json.String(kVersionText);
  json.Key("manifestVersion");
  json.Number(kManifestVersion);
  json.Key("inputs");
  json.OpenArray();
  for (const ManifestInput& input : inputs) {
    json.Item();
    WriteInput(json, input);
  }
  json.CloseArray();
  json.Key("options");
  WriteOptions(json, options);
  json.Key("files");
  json.OpenArray();
  for (const ManifestFile& file : files_) {
    if (completed && !file.made)
      continue;
    json.Item();
    json.OpenObject();
    json.Key("name");
    json.String(file.name);
    json.Key("lines");
    json.Number(file.lines);
    json.Key("bytes");
    json.Number(file.bytes);
    json.CloseObject();
  }
  json.CloseArray();
  json.Key("counts");
  WriteCounts(json, counts);
  json.Key("damagedStretches");
  json.OpenArray();
  for (const ManifestDamage& stretch : damage) {
    json.Item();
    WriteDamage(json, stretch);
  }
  json.CloseArray();
  json.Key("warnings");
  json.Strings(warnings);
  json.Key("completed");
  json.Bool(completed);
  json.CloseObject();
  return json.Take();
}

std::string AsKeptInFirstVersion(const std::string& path) {
  return Json::parse(Json(path).dump(-1, ' ', false, kNotUtf8)).get<std::string>();
}

namespace {

// What a rerun reads of a manifest, taken from the parser's events as they come: no document
// is built (whose parts a manifest of a hundred thousand files would make, and whose end takes
// memory too). Anything of another shape than a manifest's makes it no manifest.
class ManifestReader : public nlohmann::json_sax<Json> {
 public:
  // One entry of "inputs" or "files": the strings and flags of its own members.
  struct Entry {
    std::map<std::string, std::string> strings;
    std::optional<bool> pathsEscaped;
  };

  std::string program;
  std::optional<std::int64_t> manifestVersion;
  bool sawInputs = false;
  bool sawFiles = false;
  bool wellShaped = true;
  std::vector<Entry> inputs;
  std::vector<Entry> files;

  bool null() override { return Scalar(); }
  bool boolean(bool value) override {
    if (depth_ == 3 && key_ == "pathsEscaped" && list_ == &inputs)
      list_->back().pathsEscaped = value;
    return Scalar();
  }
  bool number_integer(number_integer_t value) override { return Number(value); }
  bool number_unsigned(number_unsigned_t value) override {
    return Number(
        value > static_cast<number_unsigned_t>(INT64_MAX) ? -1 : static_cast<std::int64_t>(value));
  }
  bool number_float(number_float_t, const string_t&) override { return Scalar(); }
  bool string(string_t& value) override {
    if (depth_ == 1 && key_ == "program")
      program = value;
    else if (depth_ == 3 && list_ != nullptr)
      list_->back().strings[key_] = value;
    return Scalar();
  }
  bool binary(binary_t&) override { return Scalar(); }
  bool start_object(std::size_t) override {
    if (depth_ == 2 && list_ != nullptr)
      list_->emplace_back();
    return Open(true);
  }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override {
    if (depth_ == 1 && key_ == "inputs") {
      list_ = &inputs;
      sawInputs = true;
    } else if (depth_ == 1 && key_ == "files") {
      list_ = &files;
      sawFiles = true;
    }
    return Open(false);
  }
  bool end_array() override {
    if (depth_ == 2)
      list_ = nullptr;
    return Close();
  }
  bool key(string_t& value) override {
    if (depth_ <= 3)
      key_ = value;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  // A value that is no object or array: at the top, or as an item of the lists, the wrong shape;
  // "inputs" or "files" as anything but a list too.
  bool Scalar() {
    if (depth_ == 0 || (depth_ == 2 && list_ != nullptr) ||
        (depth_ == 1 && (key_ == "inputs" || key_ == "files")))
      wellShaped = false;
    return true;
  }
  bool Number(std::int64_t value) {
    if (depth_ == 1 && key_ == "manifestVersion")
      manifestVersion = value;
    return Scalar();
  }
  bool Open(bool object) {
    // The top is an object; "inputs" and "files" are lists of objects.
    if ((depth_ == 0 && !object) ||
        (depth_ == 1 && (key_ == "inputs" || key_ == "files") && object) ||
        (depth_ == 2 && list_ != nullptr && !object))
      wellShaped = false;
    ++depth_;
    return true;
  }
  bool Close() {
    --depth_;
    return true;
  }

  int depth_ = 0;
  std::string key_;  // the member being read, of an object no deeper than an entry
  std::vector<Entry>* list_ = nullptr;  // the list whose entries are being read
};

// The path `key` of an input entry, unescaped where the entry says its paths are escaped;
// false when it is missing.
bool PathOfEntry(const ManifestReader::Entry& input, const char* key, bool escaped,
                 std::string& path) {
  const auto found = input.strings.find(key);
  if (found == input.strings.end())
    return false;
  if (!escaped) {
    path = found->second;
    return true;
  }
  return Unescaped(found->second, path);
}

}  // namespace

bool ReadManifest(const std::string& text, EarlierManifest& manifest) {
  manifest = {};
  ManifestReader read;
  if (!Json::sax_parse(text, &read) || !read.wellShaped || read.program != kAppTitle ||
      !read.sawInputs || !read.sawFiles)
    return false;
  if (read.manifestVersion) {
    if (*read.manifestVersion < 2 || *read.manifestVersion > kManifestVersion)
      return false;
    manifest.version = static_cast<int>(*read.manifestVersion);
  }
  for (const ManifestReader::Entry& input : read.inputs) {
    EarlierManifest::Input entry;
    if (manifest.version == 1) {
      if (!PathOfEntry(input, "absolutePath", false, entry.absolutePath))
        return false;
    } else if (!input.pathsEscaped ||
               !PathOfEntry(input, "absolutePath", *input.pathsEscaped, entry.absolutePath) ||
               !PathOfEntry(input, "resolvedPath", *input.pathsEscaped, entry.resolvedPath)) {
      return false;
    }
    manifest.inputs.push_back(std::move(entry));
  }
  for (const ManifestReader::Entry& file : read.files) {
    const auto name = file.strings.find("name");
    if (name == file.strings.end())
      return false;
    manifest.fileNames.push_back(name->second);
  }
  return true;
}

}  // namespace varnex
