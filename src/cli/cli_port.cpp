#include "cli/cli_port.h"

#include <sstream>

#include "core/app_info.h"
#include "core/digits.h"
#include "core/stop_request.h"

namespace varnex::cli {

std::string OneLine(const std::string& text) {
  std::ostringstream shown;
  WriteOneLine(shown, text);
  return shown.str();
}

void WriteOneLine(std::ostream& out, std::string_view text) {
  std::size_t plain = 0;  // the start of the bytes not written yet that need no escape
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte >= 0x20 && byte != 0x7F)
      continue;
    const char escaped[] = {'\\', 'x', kHexDigits[byte >> 4], kHexDigits[byte & 15]};
    out.write(text.data() + plain, static_cast<std::streamsize>(at - plain));
    out.write(escaped, sizeof escaped);
    plain = at + 1;
  }
  out.write(text.data() + plain, static_cast<std::streamsize>(text.size() - plain));
}

CliPort::CliPort(std::ostream& out, std::FILE* progress, const Clock& clock)
    : out_(out), progress_(progress), clock_(clock) {}

bool CliPort::Printing() {
  return StopSignal() != kBrokenPipeSignal;
}

void CliPort::ShowMessage(const std::string& text, const std::string& title, MessageIcon icon) {
  const std::string_view shownTitle =
      title.empty() ? std::string_view(kAppTitle) : std::string_view(title);
  if (quiet_ && inInput_) {
    held_.push_back({std::string(shownTitle) + ": " + text, icon});
    return;
  }
  if (!Printing())
    return;
  // Written piece by piece, making no string: the line of a run that ended as memory ran out
  // still gets out.
  BeforeLine();
  WriteOneLine(out_, shownTitle);
  out_ << ": ";
  WriteOneLine(out_, text);
  out_ << "\n" << std::flush;
}

void CliPort::StartInput(const std::string& input) {
  EndProgress();
  inInput_ = true;
  held_.clear();
  inputLine_ = nameInputs_ ? "==> " + input + " <==" : "";
}

void CliPort::EndInput(Outcome outcome) {
  for (const HeldMessage& message : held_) {
    if (!RanToItsEnd(outcome) || message.icon == MessageIcon::Critical ||
        message.icon == MessageIcon::Exclamation) {
      PrintLine(message.line);
    }
  }
  held_.clear();
  inInput_ = false;
  inputLine_.clear();
}

void CliPort::BeforeLine() {
  EndProgress();
  if (!inputLine_.empty()) {
    WriteOneLine(out_, inputLine_);
    out_ << "\n";
    inputLine_.clear();
  }
}

void CliPort::PrintLine(const std::string& line) {
  if (!Printing())
    return;
  BeforeLine();
  WriteOneLine(out_, line);
  out_ << "\n" << std::flush;
}

void CliPort::PrintOutOfMemory() {
  if (!Printing())
    return;
  BeforeLine();
  out_ << kOutOfMemoryLine << std::flush;
}

void CliPort::PrintAccountLine(const std::string& line) {
  if (!quiet_)
    PrintLine(line);
}

void CliPort::ShowBasicInfo() {
  if (state_ == nullptr || quiet_ || !Printing())
    return;
  BeforeLine();
  for (int row = 0; row < kBasicInfoRows; ++row) {
    out_ << kBasicInfoCaptions[row] << ": ";
    WriteOneLine(out_, state_->window.basicInfo[row]);
    out_ << "\n";
  }
  out_ << std::flush;
}

void CliPort::Repaint() {
  if (!ShowsProgress() || state_ == nullptr)
    return;
  const std::string& percent = state_->window.lblProgress;
  if (percent.empty() || percent == shownProgress_)
    return;
  const auto now = clock_.Monotonic();
  if (!shownProgress_.empty() && now - shownAt_ < kProgressInterval)
    return;
  shownProgress_ = percent;
  shownAt_ = now;
  std::fprintf(progress_, "\r%s: %s", OneLine(state_->inputPath).c_str(), percent.c_str());
  std::fflush(progress_);
}

void CliPort::PrintKept(std::string_view lines) {
  if (lines.empty() || !Printing())
    return;
  EndProgress();
  out_ << lines << std::flush;
}

void CliPort::ShowInputsDone(std::size_t done, std::size_t all) {
  if (!ShowsProgress())
    return;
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
