/*
 * Now and Today each split a fresh system time reading into local fields.
 */
#include "core/clock.h"

#include <ctime>

namespace varnex {
namespace {

std::tm LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // Fills this call's own struct, so threads share no buffer.
  localtime_r(&now, &local);
  return local;
}

}  // namespace

TimeOfDay SystemClock::Now() const {
  const std::tm local = LocalNow();
  return {local.tm_hour, local.tm_min, local.tm_sec};
}

CalendarDate SystemClock::Today() const {
  const std::tm local = LocalNow();
  // tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::chrono::steady_clock::time_point SystemClock::Monotonic() const {
  return std::chrono::steady_clock::now();
}

}  // namespace varnex
