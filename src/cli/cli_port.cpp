#include "cli/cli_port.h"

#include "core/app_info.h"

namespace varnex::cli {

CliPort::CliPort(std::ostream& out, std::FILE* progress) : out_(out), progress_(progress) {}

void CliPort::ShowMessage(const std::string& text, const std::string& title, MessageIcon) {
  EndProgress();
  out_ << (title.empty() ? kAppTitle : title) << ": " << text << "\n" << std::flush;
  titles_ += '\n' + title + '\n';
}

bool CliPort::Showed(const std::string& title) const {
  return titles_.find('\n' + title + '\n') != std::string::npos;
}

void CliPort::ShowBasicInfo() {
  if (state_ == nullptr) return;
  for (int row = 0; row < kBasicInfoRows; ++row) {
    out_ << kBasicInfoCaptions[row] << ": " << state_->window.basicInfo[row] << "\n";
  }
  out_ << std::flush;
}

void CliPort::Repaint() {
  if (progress_ == nullptr || state_ == nullptr) return;
  const std::string& percent = state_->window.lblProgress;
  if (percent.empty() || percent == shownProgress_) return;
  shownProgress_ = percent;
  std::fprintf(progress_, "\r%s: %s", state_->inputPath.c_str(), percent.c_str());
  std::fflush(progress_);
}

void CliPort::EndProgress() {
  if (progress_ == nullptr || shownProgress_.empty()) return;
  std::fputc('\n', progress_);
  std::fflush(progress_);
  shownProgress_.clear();
}

}  // namespace varnex::cli
