#pragma once
// The driver's debug output. It goes to a sink when one is set, else nowhere.
#include <functional>
#include <string_view>

namespace portdrv {

void SetDebugSink(std::function<void(std::string_view)> sink);

void DbgPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace portdrv
