#include "detail/output_names.h"

#include <algorithm>

#include "core/field_codecs.h"

namespace Modmain {
namespace {

constexpr std::string_view kSplitPrefix = "file";
constexpr std::string_view kDatePrefix = "Det_";

constexpr varnex::ToolForm kEveryForm[] = {varnex::ToolForm::None, varnex::ToolForm::Csv,
                                           varnex::ToolForm::JsonLines};

}  // namespace

std::string SplitFileName(std::int64_t sequence, varnex::ToolForm form) {
  return std::string(kSplitPrefix) + varnex::DecimalText(sequence) + varnex::OutputFileEnding(form);
}

std::string DateFileName(std::string_view callDate, varnex::ToolForm form) {
  std::string name(kDatePrefix);
  name += callDate.substr(callDate.size() < 2 ? callDate.size() : 2);
  name += varnex::OutputFileEnding(form);
  return name;
}

bool IsOutputName(std::string_view name) {
  for (const varnex::ToolForm form : kEveryForm) {
    const std::string_view ending = varnex::OutputFileEnding(form);
    if (name.size() < ending.size() || name.substr(name.size() - ending.size()) != ending)
      continue;
    const std::string_view stem = name.substr(0, name.size() - ending.size());
    if (stem.starts_with(kDatePrefix))
      return stem.find_first_of("/\\") == std::string_view::npos;
    if (stem.starts_with(kSplitPrefix)) {
      const std::string_view number = stem.substr(kSplitPrefix.size());
      return !number.empty() &&
             std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
    }
  }
  return false;
}

}  // namespace Modmain
