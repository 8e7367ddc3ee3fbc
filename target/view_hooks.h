#pragma once
// The code view beside the console, as target control's commands see it (the request to refresh
// every view is the program model's `ViewCalls.RequestViewRefresh`): the command layer
// above fills the table from its install function. Until then a refresh does nothing and the
// view's first address is 0.
#include <cstdint>

#include "host/hook.h"

namespace target {

struct ViewHookTable {
  // Redraws the code view where it stands (a command changed the memory it shows).
  host::Hook<void()> RefreshCodeView{"RefreshCodeView"};
  // The address at the top of the code view (the assembler's default location).
  host::Hook<uint32_t()> CodeViewFirstAddress{"CodeViewFirstAddress"};
};
extern ViewHookTable ViewHooks;

}  // namespace target
