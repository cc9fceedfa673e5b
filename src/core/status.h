// Status: the outcome of a step that can fail, as lower layers hand it to the commands.
// An ok status carries nothing; a failure names the file at fault and the system's reason,
// so that the command can build its message from them.
#pragma once

#include <memory>
#include <string>
#include <utility>

namespace varnex {

class Status {
 public:
  static Status Ok() { return Status(); }
  static Status Failure(std::string path, std::string reason) {
    return Status(std::move(path), std::move(reason));
  }
  // A failure from the errno of a system call on `path`.
  static Status FromErrno(std::string path, int errnoValue);

  bool ok() const { return failure_ == nullptr; }
  // The file at fault and the reason; empty texts for an ok status.
  const std::string& path() const { return ok() ? Empty() : failure_->path; }
  const std::string& reason() const { return ok() ? Empty() : failure_->reason; }

 private:
  struct Failed {
    std::string path;
    std::string reason;
  };
  Status() = default;
  Status(std::string path, std::string reason)
      : failure_(std::make_shared<const Failed>(Failed{std::move(path), std::move(reason)})) {}
  static const std::string& Empty();

  // Nothing for an ok status, so that the steps run for every record pass one on cheaply.
  std::shared_ptr<const Failed> failure_;
};

}  // namespace varnex
