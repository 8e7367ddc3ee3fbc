// The main of the test programs that link the engine: the hooks are installed as at the
// debugger's start-up before any test runs.
#include <gtest/gtest.h>

#include "commands/install_hooks.h"
#include "engine/install_hooks.h"
#include "iodef/install_hooks.h"
#include "program/install_hooks.h"
#include "target/install_hooks.h"

using namespace target;

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  engine::InstallEngineHooks();
  InstallTargetHooks();
  program::InstallProgramHooks();
  engine::InstallCommandHooks();
  iodef::InstallIoDefHooks();
  return RUN_ALL_TESTS();
}
