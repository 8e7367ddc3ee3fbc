/*
 * Formats debug messages and hands them to a replaceable sink, with one lock guarding both the
 * sink and its calls.
 */
#include "portdrv/debug_print.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace portdrv {
namespace {

struct DebugOutput {
  std::mutex lock;
  std::function<void(std::string_view)> sink;
};
DebugOutput Debug;

}  // namespace

void SetDebugSink(std::function<void(std::string_view)> sink) {
  std::lock_guard<std::mutex> hold(Debug.lock);
  Debug.sink = std::move(sink);
}

void DbgPrint(const char* format, ...) {
  std::lock_guard<std::mutex> hold(Debug.lock);
  if (!Debug.sink) return;
  char text[256];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (n < 0) return;
  // vsnprintf returns the untruncated length, so 300 characters arrive as the first 255. The lock
  // is still held: the sink must not call DbgPrint or SetDebugSink.
  Debug.sink(std::string_view(text, static_cast<size_t>(n) < sizeof text ? static_cast<size_t>(n) : sizeof text - 1));
}

}  // namespace portdrv
