/*
 * Brings the debugger up in a fixed order and turns the outcome into the process's exit code.
 * OwlMain installs the hooks of the layers before it constructs the application, then passes
 * control to RunProgram, which callers with their own application enter directly and so without
 * those hooks being installed here. RunProgram finds the program's folder, takes the instance
 * lock, and turns the arguments into shared option text. Either the demo or the application's own
 * run then supplies the result.
 */
#include "frontend/owl_main.h"

#include <string>
#include <vector>

#include "engine/engine_words.h"
#include "commands/install_hooks.h"
#include "engine/install_hooks.h"
#include "frontend/command_line.h"
#include "frontend/demo_session.h"
#include "frontend/frame.h"
#include "frontend/front_state.h"
#include "frontend/install_hooks.h"
#include "frontend/mdi_app.h"
#include "host/codepage.h"
#include "host/files.h"
#include "host/paths.h"
#include "host/program_folder.h"
#include "iodef/install_hooks.h"
#include "iodef/iodef_interface.h"
#include "program/install_hooks.h"
#include "target/install_hooks.h"
#include "ui/ui.h"

using namespace target;

namespace frontend {

int OwlMain(int argc, char** argv) {
  engine::InstallEngineHooks();
  InstallTargetHooks();
  program::InstallProgramHooks();
  engine::InstallCommandHooks();
  iodef::InstallIoDefHooks();
  InstallFrontendHooks();
  TMDIApp app(argc, argv);
  return RunProgram(app, argc, argv);
}

int RunProgram(TMDIApp& app, int argc, char** argv) {
  ui::InstallHostDialogs();
  // Placed ahead of the instance and option checks, so it is already in force when either of them
  // raises its box.
  if (DemoRequested()) AnswerBoxesForDemo();
  Front.ProgramDirectory = host::ProgramFolder(argc > 0 ? argv[0] : nullptr);
  // The I/O definition reader takes names as CP932 text.
  if (!host::NameFromSystem(Front.ProgramDirectory, iodef::IoDef.ProgramDirectory))
    iodef::IoDef.ProgramDirectory = Front.ProgramDirectory;
  if (!ui::AcquireInstanceLock(kFrameTitle)) {
    std::string text = host::Utf8ToCp932("すでにORVALEが起動しています");
    ui::MessageBox(nullptr, text.c_str(), "ORVALE ERROR", ui::MB_OK | ui::MB_ICONSTOP | ui::MB_TASKMODAL);
    return -1;
  }
  // The option text grows by additions: the command line's remainder is appended below and the
  // project file's %OPT text is put in front of it. It therefore has to start as an empty string.
  engine::Shared.SharedText[0] = 0;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(host::Utf8ToCp932(argv[i]));  // text is CP932 inside
  CommandLine cl = ParseCommandLine(JoinArguments(args));
  if (!cl.ok) {
    ui::MessageBox(nullptr, cl.upper.c_str(), "OPTION ERROR", ui::MB_OK | ui::MB_ICONSTOP | ui::MB_TASKMODAL);
    return -1;
  }
  // The directory changes before the response file is read and before the application runs. Moving
  // this step would change where relative names are looked up, among them the project file, which
  // is named without a path.
  if (!cl.directory.empty()) host::SetCurrentDirectory(cl.directory);
  // The blanks on both sides keep the first and last options from joining whatever text is put
  // next to them.
  AppendOptionText(" " + cl.rest + " ");
  if (cl.hasResponseFile) ReadResponseFile(cl.responseFile);
  if (DemoRequested()) return RunDemo(app);
  return app.Run();
}

}  // namespace frontend
