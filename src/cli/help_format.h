// HelpFormatter: CLI11's help layout, each option and command with its description beside it,
// broken at spaces so that no line is wider than kHelpWidth. The manual page shows the help
// of each command as it stands, indented by 7 columns, and --help-all indents it by 2 more:
// 72 columns keep both within an 80-column terminal.
#pragma once

#include <CLI/CLI.hpp>
#include <cstddef>
#include <string>

namespace varnex::cli {

inline constexpr std::size_t kHelpWidth = 72;
// Where the descriptions of the options and commands start.
inline constexpr std::size_t kHelpColumn = 22;

// `text` broken at spaces into lines that fit `width` columns when each starts at column
// `indent`; the lines after the first start with `indent` spaces, the first is the caller's to
// place. A '\n' in `text` ends a line where it stands. A word wider than a line is broken after
// its commas, or stands alone on its line when it has none. No '\n' at the end.
std::string WrapText(const std::string& text, std::size_t width, std::size_t indent);

class HelpFormatter : public CLI::Formatter {
 public:
  HelpFormatter();

  std::string make_option(const CLI::Option* option, bool positional) const override;
  std::string make_subcommand(const CLI::App* command) const override;
  // The footer, made when the help is shown: the commands give theirs as functions (App::footer),
  // so that a run builds no help text it does not print, and CLI11's line break after the text of
  // such a function (for a footer text after it, which none has) is left out.
  std::string make_footer(const CLI::App* app) const override;
};

}  // namespace varnex::cli
