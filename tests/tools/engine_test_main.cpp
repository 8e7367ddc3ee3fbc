// The main of the test programs that link only the engine core: its own hooks are installed
// as at the debugger's start-up; the layers above are not linked, so their calls give the
// hooks' "not built" answers.
#include <gtest/gtest.h>

#include "engine/install_hooks.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  engine::InstallEngineHooks();
  return RUN_ALL_TESTS();
}
