// Status: the outcome of a step that can fail, as lower layers hand it to the commands.
// An ok status carries nothing and is of the kind Ok; a failure names the file at fault, what
// kind of failure it is and, for a failure of the system, the system's reason, so that the
// command can build its message from them. No caller tells failures apart by their texts.
#pragma once

#include <memory>
#include <string>
#include <utility>

namespace varnex {

class Status {
 public:
  enum class Kind {
    // Nothing failed.
    Ok,
    // A call of the system failed: the reason is its text.
    System,
    // The output would be the input file itself.
    OutputIsInput,
    // The output would overwrite a switch file (a file with a detail-billing or TAXIL label).
    OutputIsSwitchFile,
    // Another conversion holds the output's lock.
    InUse,
    // The output folder holds the output of another input (the reason names it), of a merge of
    // inputs this run is not (the reason names them, joined by ", "), or files of a run that no
    // manifest claims.
    FolderOfAnotherInput,
    FolderOfAMerge,
    FolderOfUnknownRun,
    // The output folder may be changed by other users (it is theirs, or everyone may write it).
    FolderOthersMayChange,
    // The single file or report lies in an output folder that a run claims (the reason names
    // that folder).
    InOutputFolder,
    // The user stopped the run.
    Interrupted,
    // An allocation failed.
    OutOfMemory,
  };
  // What the program was doing with the file when a call of the system failed.
  enum class Step { Write, Read, MoveAside };

  static Status Ok() { return Status(); }
  static Status Failure(std::string path, std::string reason, Step step = Step::Write) {
    return Status(Kind::System, std::move(path), std::move(reason), step);
  }
  static Status Failure(Kind kind, std::string path, std::string reason = {}) {
    return Status(kind, std::move(path), std::move(reason), Step::Write);
  }
  // A failure from the errno of a system call on `path`.
  static Status FromErrno(std::string path, int errnoValue, Step step = Step::Write);
  // The failure of an allocation, made without allocating.
  static Status OutOfMemory();

  bool ok() const { return failure_ == nullptr; }
  Kind kind() const { return ok() ? Kind::Ok : failure_->kind; }
  Step step() const { return ok() ? Step::Write : failure_->step; }
  // The file at fault and the reason; empty texts for an ok status.
  const std::string& path() const { return ok() ? Empty() : failure_->path; }
  const std::string& reason() const { return ok() ? Empty() : failure_->reason; }

 private:
  struct Failed {
    Kind kind;
    std::string path;
    std::string reason;
    Step step;
  };
  Status() = default;
  Status(Kind kind, std::string path, std::string reason, Step step)
      : failure_(std::make_shared<const Failed>(
            Failed{kind, std::move(path), std::move(reason), step})) {}
  static const std::string& Empty();

  // Nothing for an ok status, so that the steps run for every record pass one on cheaply.
  std::shared_ptr<const Failed> failure_;
};

// The message that refuses the output `path` for a failure of the kind OutputIsInput,
// OutputIsSwitchFile or InUse; empty for any other kind.
std::string OutputRefusalText(Status::Kind kind, const std::string& path);
// The message of a failure whose kind says it all, naming its path (and the folder in its
// reason): InOutputFolder, FolderOthersMayChange, OutOfMemory and the kinds above; empty for
// System, the folder claims and Interrupted.
std::string RefusalText(const Status& failure);
// "PATH could not be written: REASON" (or read, or moved aside, by the failure's step).
std::string SystemFailureText(const Status& failure);

// The message of an allocation that failed, as one line of its own.
inline constexpr const char* kOutOfMemoryText = "out of memory";

}  // namespace varnex
