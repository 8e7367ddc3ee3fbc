/*
 * Reads the system clock as local calendar time, to the millisecond.
 */
#include "host/clock.h"

#include <sys/time.h>
#include <time.h>

namespace host {

LocalTime Now() {
  timeval tv;
  gettimeofday(&tv, nullptr);
  time_t secs = tv.tv_sec;
  tm parts;
  localtime_r(&secs, &parts);
  // tm_year 124 and tm_mon 0 become year 2024 and month 1.
  return LocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
                   parts.tm_min,         parts.tm_sec,     static_cast<int>(tv.tv_usec / 1000)};
}

}  // namespace host
