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

}  // namespace varnex
