/*
 * Makes the failures that need the system's error text or a prebuilt value, and turns failures
 * into messages. RefusalText words the kinds that need the reason or a fixed text and passes the
 * others to OutputRefusalText, whose empty result means the kind has no message there.
 */
#include "core/status.h"

#include "port/file.h"

namespace varnex {

// An ok status holds no record, yet path() and reason() return references, so they refer to this
// one lasting string.
const std::string& Status::Empty() {
  static const std::string empty;
  return empty;
}

Status Status::FromErrno(std::string path, int errnoValue, Step step) {
  return Failure(std::move(path), port::ErrorText(errnoValue), step);
}

namespace {
// Made when the program starts, while there is memory for it.
const Status kOutOfMemoryStatus = Status::Failure(Status::Kind::OutOfMemory, "");
}  // namespace

// Copying the prebuilt status only shares its pointer, so no memory is needed. Initialisers of
// static objects in other files must not call this: they may run before that status is made.
Status Status::OutOfMemory() {
  return kOutOfMemoryStatus;
}

std::string OutputRefusalText(Status::Kind kind, const std::string& path) {
  switch (kind) {
    case Status::Kind::OutputIsInput:
      return path + " is the input file; choose another output file";
    case Status::Kind::OutputIsSwitchFile:
      return path + " is a switch file; choose another output file";
    case Status::Kind::InUse:
      return path + " is in use by another conversion";
    // Listed without a default, so a compiler that warns of unhandled enum values points here when
    // a kind is added.
    case Status::Kind::Ok:
    case Status::Kind::System:
    case Status::Kind::FolderOfAnotherInput:
    case Status::Kind::FolderOfAMerge:
    case Status::Kind::FolderOfUnknownRun:
    case Status::Kind::FolderOthersMayChange:
    case Status::Kind::InOutputFolder:
    case Status::Kind::Interrupted:
    case Status::Kind::OutOfMemory:
      break;
  }
  return {};
}

std::string RefusalText(const Status& failure) {
  switch (failure.kind()) {
    case Status::Kind::InOutputFolder:
      return failure.path() + " belongs to the output in " + failure.reason() +
             "; choose another output file";
    case Status::Kind::FolderOthersMayChange:
      return failure.path() + " may be changed by other users; make it yourself or choose another";
    case Status::Kind::OutOfMemory:
      return kOutOfMemoryText;
    default:
      return OutputRefusalText(failure.kind(), failure.path());
  }
}

std::string SystemFailureText(const Status& failure) {
  // Write keeps this wording, and so would a new Step until it gets a branch below.
  const char* verb = " could not be written: ";
  if (failure.step() == Status::Step::Read)
    verb = " could not be read: ";
  else if (failure.step() == Status::Step::MoveAside)
    verb = " could not be moved aside: ";
  return failure.path() + verb + failure.reason();
}

}  // namespace varnex
