// The main of the test programs that link the program model and the engine core below it: the
// hooks of both are installed as at the debugger's start-up; target control and the views are
// not linked, so the model's calls to them give the hooks' "not built" answers (an absent
// board).
#include <gtest/gtest.h>

#include "engine/install_hooks.h"
#include "program/install_hooks.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  engine::InstallEngineHooks();
  program::InstallProgramHooks();
  return RUN_ALL_TESTS();
}
