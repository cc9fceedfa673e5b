// Clock: the time of day and a monotonic clock, behind an interface so that tests can set
// the time a run starts and ends.
#pragma once

#include <chrono>

namespace varnex {

struct TimeOfDay {
  int hour = 0;
  int minute = 0;
  int second = 0;
};

struct CalendarDate {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;    // 1..31
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual TimeOfDay Now() const = 0;
  virtual CalendarDate Today() const = 0;
  virtual std::chrono::steady_clock::time_point Monotonic() const = 0;
};

// The machine's clock, in local time.
class SystemClock final : public Clock {
 public:
  TimeOfDay Now() const override;
  CalendarDate Today() const override;
  std::chrono::steady_clock::time_point Monotonic() const override;
};

}  // namespace varnex
