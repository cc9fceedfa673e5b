#include "core/status.h"

#include <cstring>

namespace varnex {

const std::string& Status::Empty() {
  static const std::string empty;
  return empty;
}

Status Status::FromErrno(std::string path, int errnoValue) {
  return Failure(std::move(path), std::strerror(errnoValue));
}

}  // namespace varnex
