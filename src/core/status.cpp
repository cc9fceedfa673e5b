#include "core/status.h"

#include "port/file.h"

namespace varnex {

const std::string& Status::Empty() {
  static const std::string empty;
  return empty;
}

Status Status::FromErrno(std::string path, int errnoValue) {
  return Failure(std::move(path), port::ErrorText(errnoValue));
}

std::string OutputRefusalText(Status::Kind kind, const std::string& path) {
  switch (kind) {
    case Status::Kind::OutputIsInput:
      return path + " is the input file; choose another output file";
    case Status::Kind::OutputIsSwitchFile:
      return path + " is a switch file; choose another output file";
    case Status::Kind::InUse:
      return path + " is in use by another conversion";
    case Status::Kind::System:
    case Status::Kind::FolderOfAnotherInput:
    case Status::Kind::FolderOfAMerge:
    case Status::Kind::FolderOfUnknownRun:
    case Status::Kind::Interrupted:
      break;
  }
  return {};
}

}  // namespace varnex
