#pragma once
// Local wall-clock time.
#include <cstdint>

namespace host {

struct LocalTime {
  int year, month, day;
  int hour, minute, second, millisecond;
};

LocalTime Now();

}  // namespace host
