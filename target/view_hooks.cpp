#include "target/view_hooks.h"

namespace target {

ViewHookTable ViewHooks;

}  // namespace target
