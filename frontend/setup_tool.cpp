#include "frontend/setup_tool.h"

#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "engine/engine_words.h"
#include "commands/event_dispatch.h"
#include "engine/host_services.h"
#include "frontend/front_state.h"
#include "ui/ui.h"

extern char** environ;

namespace frontend {

std::vector<std::string> SetupToolArguments(bool editionSwitch, const std::string& projectPath) {
  std::vector<std::string> args{kSetupToolName};
  if (editionSwitch) args.emplace_back("/V831X");
  args.push_back(projectPath);
  return args;
}

bool StartSetupTool(bool editionSwitch) {
  std::error_code ec;
  std::filesystem::path here = std::filesystem::current_path(ec);
  std::string project = (here / "VXODEBUG.OPJ").string();
  // The tool lies beside the program; with no known program folder there is none to start
  // (the work folder is not a stand-in for it).
  if (Front.ProgramDirectory.empty()) return false;
  const std::string& directory = Front.ProgramDirectory;
  std::string tool = (std::filesystem::path(directory) / kSetupToolName).string();
  struct stat st {};
  if (::stat(tool.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(tool.c_str(), X_OK) != 0) return false;
  std::vector<std::string> args = SetupToolArguments(editionSwitch, project);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  pid_t pid = 0;
  int rc = posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0;
}

void RunSetupToolIfAsked() {
  if (!engine::GetRunSetupOnExit()) return;
  const bool startFailed = engine::Hs.StartupExitState != 0;
  // A start-up that failed runs the tool only when -Q asked for it; the environment-settings
  // command runs it with the edition switch.
  if (startFailed && !engine::Eng.QFlag) return;
  if (StartSetupTool(!startFailed)) return;
  std::string text = ui::GetResourceString(2391);
  ui::MessageBox(nullptr, text.c_str(), "ORVALE ERROR", ui::MB_OK | ui::MB_ICONSTOP | ui::MB_TASKMODAL);
}

}  // namespace frontend
