#include "cli/command_options.h"

#include <CLI/CLI.hpp>

#include "cli/joined.h"
#include "core/call_record_layout.h"
#include "core/field_codecs.h"
#include "core/run_threads.h"
#include "core/taxil_record_layout.h"

namespace varnex::cli {

std::vector<std::string> ToolFormWords() {
  std::vector<std::string> words;
  for (const ToolForm form : {ToolForm::Csv, ToolForm::JsonLines})
    words.emplace_back(ToolFormName(form));
  return words;
}

ToolForm FormOf(const std::optional<std::string>& format) {
  if (!format)
    return ToolForm::None;
  const std::optional<ToolForm> form = ToolFormNamed(*format);
  if (!form) {
    throw CLI::ValidationError("--format", "unknown form \"" + *format + "\"; the forms are " +
                                               Joined(ToolFormWords(), " and "));
  }
  return *form;
}

std::string FormatHelp(bool extract) {
  return std::string(
             "the form for tools: csv (RFC 4180, a header row of the column names, CR "
             "LF) or jsonl (JSON Lines, one object per record, LF), dates as YYYY-MM-DD; "
             "the files end in .csv or .jsonl; ") +
         (extract ? "not with --delimited or --delimiter; --fields \"\"" : "--columns \"\"") +
         " is refused (default: the text form)";
}

void AddThreadsOption(CLI::App& command, std::optional<int>& threads, const std::string& what) {
  const std::string most = DecimalText(kMostThreads);
  command
      .add_option("--threads", threads,
                  "the threads of each input, 1 to " + most + ": " + what +
                      "; 1 converts on one thread (default: up to " +
                      DecimalText(kDefaultMostThreads) +
                      ", fewer where the inputs run at once would take more than the "
                      "processors)")
      ->type_name("N")
      ->check(CLI::Validator(
          [most](const std::string& text) -> std::string {
            const bool whole = !text.empty() && text.size() <= most.size() &&
                               text.find_first_not_of("0123456789") == std::string::npos;
            return whole && std::stoi(text) >= 1 && std::stoi(text) <= kMostThreads
                       ? ""
                       : "N must be a whole number from 1 to " + most;
          },
          ""));
}

std::string FieldsTickedAtStart() {
  std::vector<std::string> ticked;
  for (int field = 1; field <= kCallFieldCount; ++field) {
    if (CallFieldRule(field).tickedAtStart)
      ticked.push_back(std::to_string(field));
  }
  return Joined(ticked, ",");
}

std::string ColumnsTickedAtStart() {
  std::vector<std::string> ticked;
  for (const TaxilColumnRule& rule : kTaxilRecordLayout) {
    if (rule.tickedAtStart)
      ticked.emplace_back(rule.column);
  }
  return Joined(ticked, ",");
}

void RefuseStandardInput(const std::vector<std::string>& inputs) {
  for (const std::string& input : inputs) {
    if (input == kStandardOutputArgument) {
      throw CLI::ValidationError("INPUT",
                                 "standard input (-) cannot be converted: the blocks are "
                                 "counted in a file; give the file's path");
    }
  }
}

void RefuseNoFieldForTools(const std::string& option, ToolForm form,
                           const std::vector<int>& indices) {
  if (form != ToolForm::None && indices.empty())
    throw CLI::ValidationError(option, "no field is chosen");
}

}  // namespace varnex::cli
