// The hooks after the debugger's start-up: every one is installed except those whose part is
// not built yet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "commands/install_hooks.h"
#include "engine/install_hooks.h"
#include "frontend/install_hooks.h"
#include "host/hook.h"
#include "iodef/install_hooks.h"
#include "program/install_hooks.h"
#include "target/install_hooks.h"
#include "target/link_hooks.h"

using namespace target;

namespace {

TEST(StartupHooks, OnlyHooksOfPartsNotBuiltStayUnset) {
  engine::InstallEngineHooks();
  InstallTargetHooks();
  program::InstallProgramHooks();
  engine::InstallCommandHooks();
  iodef::InstallIoDefHooks();
  frontend::InstallFrontendHooks();
  host::UnsetHooks unset;
  CheckLinkHooks(unset);
  CheckTargetHooks(unset);
  engine::CheckEngineHooks(unset);
  engine::CheckCommandHooks(unset);
  program::CheckProgramHooks(unset);
  frontend::CheckFrontendHooks(unset);
  for (const std::string& name : unset.names) std::printf("unset: %s\n", name.c_str());

  std::vector<std::string> notBuilt = {
      // The register window and its dialogs.
      "RegisterHooks.SymbolAt", "RunHooks.RunStarting",
      // The access breaks.
      "ListWindowHook.AccessBreak",
      // Run control's stop-display word for the second code window.
      "CodeViewHooks.StopDisplayWord",
      // No part answers these yet: yielding while the link waits, the breakpoint's scope in
      // source view, and INIT's reset of the evaluator mode.
      "LinkIdleHook", "BreakPointHooks.SourceScopeAt", "InitHooks.ResetEvaluatorMode",
      // engine-script stops its board here; the debugger just exits.
      "InitHooks.EndProgram",
  };
  std::sort(notBuilt.begin(), notBuilt.end());
  std::sort(unset.names.begin(), unset.names.end());
  EXPECT_EQ(unset.names, notBuilt);
}

}  // namespace
