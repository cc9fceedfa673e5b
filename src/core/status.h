// Status: the outcome of a step that can fail, as lower layers hand it to the commands.
// An ok status carries nothing; a failure names the file at fault and the system's reason,
// so that the command can build its message from them.
#pragma once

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

  bool ok() const { return !failed_; }
  const std::string& path() const { return path_; }
  const std::string& reason() const { return reason_; }

 private:
  Status() = default;
  Status(std::string path, std::string reason)
      : failed_(true), path_(std::move(path)), reason_(std::move(reason)) {}

  bool failed_ = false;
  std::string path_;
  std::string reason_;
};

}  // namespace varnex
