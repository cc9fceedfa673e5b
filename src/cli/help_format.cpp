#include "cli/help_format.h"

#include <cstring>
#include <sstream>
#include <vector>

namespace varnex::cli {
namespace {

// One entry of a help list: "  NAME" with its description from kHelpColumn on, or on the lines
// below when the name reaches that column. A name wider than the help goes on with 4 spaces.
std::string HelpEntry(const std::string& name, const std::string& description) {
  std::string entry = "  " + WrapText(name, kHelpWidth, 4);
  if (!description.empty()) {
    const std::size_t lastLine = entry.size() - (entry.rfind('\n') + 1);
    if (lastLine < kHelpColumn) {
      entry.append(kHelpColumn - lastLine, ' ');
    } else {
      entry += "\n" + std::string(kHelpColumn, ' ');
    }
    entry += WrapText(description, kHelpWidth, kHelpColumn);
  }
  return entry + "\n";
}

}  // namespace

std::string WrapText(const std::string& text, std::size_t width, std::size_t indent) {
  std::vector<std::string> lines;
  // Puts `piece` on the last line after `separator`, or on a new line when it does not fit.
  const auto place = [&](const std::string& piece, const char* separator) {
    std::string& line = lines.back();
    if (line.empty()) {
      line = piece;
    } else if (indent + line.size() + std::strlen(separator) + piece.size() <= width) {
      line += separator + piece;
    } else {
      lines.push_back(piece);
    }
  };
  std::stringstream paragraphs(text);
  for (std::string paragraph; std::getline(paragraphs, paragraph);) {
    lines.emplace_back();
    std::stringstream words(paragraph);
    for (std::string word; words >> word;) {
      if (indent + word.size() <= width) {
        place(word, " ");
        continue;
      }
      // A list too wide for any line is broken after its commas.
      const char* separator = " ";
      for (std::size_t start = 0; start < word.size(); separator = "") {
        const std::size_t comma = word.find(',', start);
        const std::size_t end = comma == std::string::npos ? word.size() : comma + 1;
        place(word.substr(start, end - start), separator);
        start = end;
      }
    }
  }
  std::string wrapped;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0)
      wrapped += "\n" + std::string(lines[i].empty() ? 0 : indent, ' ');
    wrapped += lines[i];
  }
  return wrapped;
}

HelpFormatter::HelpFormatter() {
  column_width(kHelpColumn);
  label("SUBCOMMAND", "COMMAND");
}

std::string HelpFormatter::make_option(const CLI::Option* option, bool positional) const {
  return HelpEntry(make_option_name(option, positional) + make_option_opts(option),
                   make_option_desc(option));
}

std::string HelpFormatter::make_subcommand(const CLI::App* command) const {
  return HelpEntry(command->get_display_name(true), command->get_description());
}

std::string HelpFormatter::make_footer(const CLI::App* app) const {
  std::string footer = app->get_footer();
  if (!footer.empty() && footer.back() == '\n')
    footer.pop_back();
  return footer.empty() ? footer : footer + "\n";
}

}  // namespace varnex::cli
