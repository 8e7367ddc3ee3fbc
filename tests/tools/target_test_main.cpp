// The main of the test programs that link target control and the layers below it, without the
// command layer: the engine core's, the program model's and target control's hooks are
// installed as at the debugger's start-up; the command layer's hooks give their "not built"
// answers.
#include <gtest/gtest.h>

#include "engine/install_hooks.h"
#include "program/install_hooks.h"
#include "target/install_hooks.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  engine::InstallEngineHooks();
  target::InstallTargetHooks();
  program::InstallProgramHooks();
  return RUN_ALL_TESTS();
}
