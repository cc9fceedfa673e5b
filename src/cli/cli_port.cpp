#include "cli/cli_port.h"

#include "core/app_info.h"
#include "core/stop_request.h"

namespace varnex::cli {

std::string OneLine(const std::string& text) {
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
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

bool CliPort::Printing() {
  return StopSignal() != kBrokenPipeSignal;
}

void CliPort::ShowMessage(const std::string& text, const std::string& title, MessageIcon icon) {
  std::string line = (title.empty() ? kAppTitle : title) + ": " + text;
  if (quiet_ && inInput_) {
    held_.push_back({std::move(line), icon});
    return;
  }
  PrintLine(line);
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
    out_ << OneLine(inputLine_) << "\n";
    inputLine_.clear();
  }
}

void CliPort::PrintLine(const std::string& line) {
  if (!Printing())
    return;
  BeforeLine();
  out_ << OneLine(line) << "\n" << std::flush;
}

void CliPort::PrintOutOfMemory() {
  EndProgress();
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
    out_ << kBasicInfoCaptions[row] << ": " << OneLine(state_->window.basicInfo[row]) << "\n";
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

void CliPort::PrintKept(const std::string& lines) {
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
