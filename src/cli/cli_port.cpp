/*
 * Writes messages and run results as lines on one stream while redrawing a progress line on
 * another. shownProgress_ ties the two together: when it is not empty, a progress line is
 * standing, and printing calls EndProgress first to erase it. Repaint and ShowBasicInfo read the
 * attached run state, so the pointer must be null or outlive its use.
 */
#include "cli/cli_port.h"

#include "core/app_info.h"

namespace varnex::cli {

std::string OneLine(const std::string& text) {
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    // Unsigned, so a UTF-8 byte such as 0xC3 cannot turn negative and pass for a control byte. A
    // line feed comes out as \x0A.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      static constexpr char kDigits[] = "0123456789ABCDEF";
      shown += "\\x";
      shown += kDigits[byte >> 4];
      shown += kDigits[byte & 15];
    } else {
      shown += c;
    }
  }
  return shown;
}

CliPort::CliPort(std::ostream& out, std::FILE* progress, const Clock& clock)
    : out_(out), progress_(progress), clock_(clock) {}

void CliPort::ShowMessage(const std::string& text, const std::string& title, MessageIcon icon) {
  if (quiet_ && icon != MessageIcon::Critical && icon != MessageIcon::Exclamation)
    return;
  PrintLine((title.empty() ? kAppTitle : title) + ": " + text);
}

void CliPort::StartInput() {
  EndProgress();
}

void CliPort::PrintLine(const std::string& line) {
  EndProgress();
  out_ << OneLine(line) << "\n" << std::flush;
}

void CliPort::PrintAccountLine(const std::string& line) {
  if (!quiet_)
    PrintLine(line);
}

void CliPort::ShowBasicInfo() {
  if (state_ == nullptr || quiet_)
    return;
  EndProgress();
  for (int row = 0; row < kBasicInfoRows; ++row) {
    out_ << kBasicInfoCaptions[row] << ": " << OneLine(state_->window.basicInfo[row]) << "\n";
  }
  out_ << std::flush;
}

void CliPort::Repaint() {
  if (progress_ == nullptr || state_ == nullptr)
    return;
  const std::string& percent = state_->window.lblProgress;
  if (percent.empty() || percent == shownProgress_)
    return;
  const auto now = clock_.Monotonic();
  // After EndProgress the shown text is empty, so the next percentage is drawn at once; otherwise
  // a redraw waits until 250 ms have passed.
  if (!shownProgress_.empty() && now - shownAt_ < kProgressInterval)
    return;
  shownProgress_ = percent;
  shownAt_ = now;
  std::fprintf(progress_, "\r%s: %s", OneLine(state_->inputPath).c_str(), percent.c_str());
  std::fflush(progress_);
}

void CliPort::PrintKept(const std::string& lines) {
  if (lines.empty())
    return;
  EndProgress();
  // Not passed through OneLine, which would turn the line ends between the kept lines into \x0A.
  out_ << lines << std::flush;
}

void CliPort::ShowInputsDone(std::size_t done, std::size_t all) {
  if (progress_ == nullptr)
    return;
  // Stored so that EndProgress knows there is a line to erase.
  shownProgress_ = std::to_string(done) + " of " + std::to_string(all) + " inputs done";
  std::fprintf(progress_, "\r%s", shownProgress_.c_str());
  std::fflush(progress_);
}

void CliPort::EndProgress() {
  if (progress_ == nullptr || shownProgress_.empty())
    return;
  // Back to the start of the line and erase it: the line was the terminal's, not the output's.
  std::fputs("\r\033[K", progress_);
  std::fflush(progress_);
  shownProgress_.clear();
}

}  // namespace varnex::cli
