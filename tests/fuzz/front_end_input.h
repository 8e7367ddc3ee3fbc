#pragma once
// What the targets of the front end's start-up inputs share: the window layer and the host
// quietened once per process, in the working folder, and an input made of two parts.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tests/fuzz/fuzz_support.h"
#include "ui/messages.h"
#include "ui/services.h"

namespace fuzz {

// Once per process: the working folder entered, every message box of the host and of the
// window layer answered with its default.
inline void QuietFrontEnd() {
  static bool ready = false;
  if (ready) return;
  ready = true;
  EnterWorkFolder();
  QuietHost();
  ui::SetMessageBoxHandler([](const char*, const char*, unsigned) { return ui::IDOK; });
}

// An input of two parts: the bytes before its first NUL, and those after it (none without one).
struct TwoParts {
  std::string_view first, second;
};
inline TwoParts SplitAtFirstNul(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\0');
  if (split == std::string_view::npos) return {input, {}};
  return {input.substr(0, split), input.substr(split + 1)};
}

}  // namespace fuzz
