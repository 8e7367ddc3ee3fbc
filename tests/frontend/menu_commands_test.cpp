// The application's menu enablers over the run states: idle, going, target running, no program,
// with a code window active or not and with an INS window open.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "engine/host_services.h"
#include "engine/interpreter.h"
#include "frontend/command_ids.h"
#include "frontend/front_state.h"
#include "host/codepage.h"
#include "frontend/mdi_app.h"
#include "frontend/window_helpers.h"
#include "program/load_command.h"
#include "target/run_control.h"
#include "ui/ui.h"

namespace frontend {
namespace {

using namespace ui;

// Sends enabler and command messages straight to an application object, after writing the run
// state into the global front-end, engine and program records. The rule table gives the condition
// for each listed command, Expected turns a rule and a state into yes or no, and the first test
// compares the two for every pair. Later tests dispatch commands and read back check marks or the
// last help call, start a small script in place of the setup tool, and check the offered fonts.
// The tests that use front-end state reset it first, because it is shared by the whole process.
enum Rule { Always, Never, StoppedNoLoad, StoppedLoaded, Runnable, RunnableInCode, NoGo };

// A command that is not listed is not tested. A second entry for the same id would be dropped
// silently, leaving the first rule in force.
const std::map<unsigned, Rule> kRules = {
    {kCmLoad, StoppedNoLoad}, {kCmReload, StoppedLoaded}, {kCmCome, RunnableInCode}, {kCmReturn, Runnable},
    {kCmBreakpoint, RunnableInCode}, {kCmEmulationRom, Never}, {kCmCpuEnvironment, Never},
    {kCmTraceModeSettings, Never}, {ActivateWindowCommand(kHistoryWindow), Never}, {kCmAccessBreak, Never},
    {kCmTraceAddress, NoGo}, {kCmColors, Always}, {kCmHeartbeat, Always}, {kCmToolbarSettings, Always},
    {kCmFont, Always}, {kCmOptions, Always}, {kCmResizeWindows, Always}, {kCmHint, Always},
    {kCmToolbarPosition, Always}, {kCmWindowBarPosition, Always}, {kCmUserLayout1, Always},
    {kCmUserLayout2, Always}, {kCmUserLayout3, Always}, {kCmSaveLayout1, Always}, {kCmSaveLayout2, Always},
    {kCmSaveLayout3, Always}, {kCmHelpContents, Always}, {kCmHelpSearch, Always}, {kCmHelpOnHelp, Always},
    {kCmEnvironment, Always}, {kCmAbout, Always}, {ActivateWindowCommand(kWatchWindow), Always},
    {ActivateWindowCommand(kMemoryWindow), Always}, {ActivateWindowCommand(kRegisterWindow), Always},
    {ActivateWindowCommand(kStackWindow), Always}, {ActivateWindowCommand(kLocalWindow), Always},
    {ActivateWindowCommand(kBackTraceWindow), Always}, {ActivateWindowCommand(kBreakWindow), Always},
    {ActivateWindowCommand(kMemoWindow), Always}, {ActivateWindowCommand(kIOWindow), Always},
    {ActivateWindowCommand(kCommandWindowNumber), Always}, {ActivateWindowCommand(kCodeWindow), Always},
    {ActivateWindowCommand(kCode1Window), Always},
};

// The flags are independent: go is the console's go phase, running is the engine polling the run
// bit, and either one alone means not stopped.
struct State {
  const char* name;
  bool go, running, program, code, ins;
};

// Only StoppedLoaded looks at the program, so in the "no program" state Reload is expected grey
// while Return stays enabled. NoGo looks at go alone, so the trace address command stays enabled
// in "target running".
bool Expected(Rule rule, const State& s) {
  const bool stopped = !s.go && !s.running;
  switch (rule) {
    case Always: return true;
    case Never: return false;
    case StoppedNoLoad: return stopped;
    case StoppedLoaded: return stopped && s.program;
    case Runnable: return stopped && !s.ins;
    case RunnableInCode: return stopped && !s.ins && s.code;
    case NoGo: return !s.go;
  }
  // Reached only for a value outside the enumeration, as each rule returns in the switch.
  return false;
}

TEST(MenuEnablers, EveryCommandOverTheRunStates) {
  TMDIApp app;
  TWindow dummy(nullptr);
  const State states[] = {
      {"idle", false, false, true, false, false},      {"idle in code", false, false, true, true, false},
      {"going", true, false, true, true, false},       {"target running", false, true, true, true, false},
      {"no program", false, false, false, true, false}, {"INS open", false, false, true, true, true},
  };
  for (const State& s : states) {
    // The reset comes before the assignments, which it could otherwise undo; each state thus
    // starts from the same base.
    ResetFrontState();
    Front.HistorySuppressed = 1;
    engine::Interp.CommandPhase = s.go ? target::kPhaseConsoleGo : 0;
    engine::Hs.EngineStatus = s.running ? engine::kEnginePollsRunBit : 0;
    std::strcpy(program::Load.LastLoadFile, s.program ? "a.out" : "");
    Front.CurrentWindowNumber = s.code ? kCodeWindow : kWatchWindow;
    // Only null or not null may matter here. The dummy is no TOVWindow, so nothing may be called
    // through this pointer.
    WindowTable.FirstInspect = s.ins ? reinterpret_cast<TOVWindow*>(&dummy) : nullptr;
    for (const auto& [id, rule] : kRules) {
      // A fresh enabler for each pair keeps an earlier answer from passing for this one.
      TCommandEnabler ce(id);
      TMessage m{};
      // If the dispatch reports false, the enabler's state would say nothing about the rule, so
      // the test ends there.
      ASSERT_TRUE(app.Dispatch(EntryKind::Enabler, id, m, nullptr, &ce)) << id;
      EXPECT_EQ(ce.IsEnabled(), Expected(rule, s)) << id << " " << s.name;
    }
  }
  // The dummy window dies with this test, so the global pointer to it has to be cleared; the
  // engine fields are put back for the tests that follow.
  WindowTable.FirstInspect = nullptr;
  engine::Interp.CommandPhase = 0;
  engine::Hs.EngineStatus = 0;
}

TEST(MenuEnablers, ResizeAndHintAreCheckedWhileOn) {
  TMDIApp app;
  ResetFrontState();
  auto check = [&](unsigned id) {
    TCommandEnabler ce(id);
    TMessage m{};
    app.Dispatch(EntryKind::Enabler, id, m, nullptr, &ce);
    return ce.GetCheck();
  };
  Front.HintMode = 2;
  EXPECT_EQ(check(kCmHint), TCommandEnabler::Checked);
  TMessage m{};
  app.Dispatch(EntryKind::Command, kCmHint, m);
  // The command steps from 2 to 1 and not to 0, and the check mark goes with it.
  EXPECT_EQ(Front.HintMode, 1);
  EXPECT_EQ(check(kCmHint), TCommandEnabler::Unchecked);
  // Compared with its own earlier value, so the test holds whichever setting the reset leaves.
  const int before = check(kCmResizeWindows);
  app.Dispatch(EntryKind::Command, kCmResizeWindows, m);
  EXPECT_NE(check(kCmResizeWindows), before);
}

TEST(MenuEnablers, HelpItemsAskForTheContentsAndTheKeySearch) {
  TMDIApp app;
  ResetFrontState();
  // Clears the recorded calls, so that each LastHelpCall below comes from a command sent here.
  ResetHelpCalls();
  Front.HelpFilePath = "VXODEBUG.HLP";
  TMessage m{};
  app.Dispatch(EntryKind::Command, kCmHelpContents, m);
  EXPECT_EQ(LastHelpCall().command, HELP_CONTEXT);
  EXPECT_EQ(LastHelpCall().data, 4u);
  app.Dispatch(EntryKind::Command, kCmHelpSearch, m);
  EXPECT_EQ(LastHelpCall().command, HELP_PARTIALKEY);
  EXPECT_EQ(LastHelpCall().key, "");
  app.Dispatch(EntryKind::Command, kCmHelpOnHelp, m);
  EXPECT_EQ(LastHelpCall().command, HELP_HELPONHELP);
  // Help on help names its own file, although HelpFilePath is set to the program's help.
  EXPECT_EQ(LastHelpCall().file, "winhelp.hlp");
}

}  // namespace
}  // namespace frontend

#include <filesystem>
#include <fstream>

#include "frontend/setup_tool.h"

using namespace target;

namespace frontend {
namespace {

TEST(SetupTool, ArgumentsAreAVectorAndAMissingToolIsNoStart) {
  // Blanks, quotes and an ampersand would need quoting in a command line. As one element of the
  // vector the path has to come through unchanged.
  const std::string odd = "/tmp/a \"b\" & c/VXODEBUG.OPJ";
  EXPECT_EQ(SetupToolArguments(true, odd), (std::vector<std::string>{"VXOSETUP.EXE", "/V831X", odd}));
  EXPECT_EQ(SetupToolArguments(false, odd), (std::vector<std::string>{"VXOSETUP.EXE", odd}));
  ResetFrontState();
  Front.ProgramDirectory = (std::filesystem::current_path() / "nothing-here").string() + "/";
  EXPECT_FALSE(StartSetupTool(true));
  // A tool that is there starts in the program's directory with the arguments as they are.
  std::filesystem::create_directory("tooldir");
  Front.ProgramDirectory = (std::filesystem::current_path() / "tooldir").string() + "/";
  {
    // The inner block closes the stream before the start: the script must be fully written, and
    // Linux refuses to execute a file still open for writing.
    std::ofstream tool("tooldir/VXOSETUP.EXE");
    // The script writes its working directory and then one argument per line. The quoted "$@"
    // keeps a path with blanks in one piece.
    tool << "#!/bin/sh\npwd > ran.txt\nfor a in \"$@\"; do echo \"$a\" >> ran.txt; done\n";
  }
  // A newly created file has no execute permission, and without it the script could not be
  // started.
  std::filesystem::permissions("tooldir/VXOSETUP.EXE", std::filesystem::perms::owner_all);
  ASSERT_TRUE(StartSetupTool(true));
  std::string lines, line;
  // The start does not wait for the tool, so its output is polled up to 200 times at 10 ms, about
  // two seconds. "OPJ" is in the last argument, so finding it means the earlier lines are there
  // too.
  for (int i = 0; i < 200 && lines.find("OPJ") == std::string::npos; ++i) {
    usleep(10000);
    std::ifstream in("tooldir/ran.txt");
    lines.clear();
    while (std::getline(in, line)) lines += line + "\n";
  }
  // The directory line must end in tooldir with /V831X right after it; the tool's own name is not
  // among the arguments the script prints.
  EXPECT_NE(lines.find("tooldir\n/V831X\n"), std::string::npos) << lines;
  EXPECT_NE(lines.find("VXODEBUG.OPJ"), std::string::npos);
  // With no known program folder, a tool in the work folder is not started in its place.
  std::filesystem::copy_file("tooldir/VXOSETUP.EXE", "VXOSETUP.EXE", std::filesystem::copy_options::overwrite_existing);
  Front.ProgramDirectory.clear();
  EXPECT_FALSE(StartSetupTool(true));
  std::filesystem::remove("VXOSETUP.EXE");
}

TEST(FontChooser, OffersTheFacesThatPassTheTwoCellCheck) {
  TApplication app{"fonts"};
  std::vector<std::string> faces = CellFaces();
  for (const std::string& f : faces) {
    // The face names are UTF-8 while the font takes CP932, hence the conversion; a Japanese name
    // would not match without it.
    TFont font(host::Utf8ToCp932(f).c_str(), -16);
    EXPECT_TRUE(font.IsCellExact()) << f;
  }
  // Asked only where the font is installed: otherwise another face is substituted and its name
  // differs.
  if (TFont("IPAGothic", -16).GetFaceName() == "IPAGothic") {
    EXPECT_NE(std::find(faces.begin(), faces.end(), "IPAGothic"), faces.end());
  }
}

}  // namespace
}  // namespace frontend
