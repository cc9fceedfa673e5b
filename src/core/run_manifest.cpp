#include "core/run_manifest.h"

#include <cassert>
#include <nlohmann/json.hpp>

#include "core/app_info.h"

namespace varnex {
namespace {

using Json = nlohmann::ordered_json;

// The keys of the manifest's top level: program, version, inputs, options, files, counts,
// damagedStretches, warnings, completed.
constexpr std::size_t kTopLevelKeys = 9;

// How the manifest writes a byte of a name that is not UTF-8: as U+FFFD.
constexpr Json::error_handler_t kNotUtf8 = Json::error_handler_t::replace;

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
  return {{"path", input.path},
          {"absolutePath", input.absolutePath},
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
  // Names are bytes, not always UTF-8: a byte that is not is written as U+FFFD.
  return json.dump(2, ' ', false, kNotUtf8) + "\n";
}

std::string AsKeptInManifest(const std::string& path) {
  return Json::parse(Json(path).dump(-1, ' ', false, kNotUtf8)).get<std::string>();
}

bool ReadManifest(const std::string& text, std::vector<std::string>& inputPaths,
                  std::vector<std::string>& fileNames) {
  inputPaths.clear();
  fileNames.clear();
  const Json json = Json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_object() || json.value("program", "") != kAppTitle)
    return false;
  const auto inputs = json.find("inputs");
  const auto files = json.find("files");
  if (inputs == json.end() || !inputs->is_array() || files == json.end() || !files->is_array())
    return false;
  for (const Json& input : *inputs) {
    if (!input.is_object() || !input.contains("absolutePath") || !input["absolutePath"].is_string())
      return false;
    inputPaths.push_back(input["absolutePath"].get<std::string>());
  }
  for (const Json& file : *files) {
    if (!file.is_object() || !file.contains("name") || !file["name"].is_string())
      return false;
    fileNames.push_back(file["name"].get<std::string>());
  }
  return true;
}

}  // namespace varnex
