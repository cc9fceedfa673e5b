#include "core/status.h"

#include <cstring>

namespace varnex {

Status Status::FromErrno(std::string path, int errnoValue) {
  return Failure(std::move(path), std::strerror(errnoValue));
}

}  // namespace varnex
