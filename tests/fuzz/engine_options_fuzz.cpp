// The engine's option text as a project file hands it over: the bytes before the input's first
// NUL are the project file, whose option section goes ahead of the option text; those after it
// are the file a "-SD$FILE" option names (DIRS.TXT in the seeds). The text is then parsed as
// at the engine's start.
#include <cstring>

#include "engine/engine_words.h"
#include "commands/install_hooks.h"
#include "engine/install_hooks.h"
#include "engine/startup.h"
#include "frontend/project_file.h"
#include "program/install_hooks.h"
#include "target/install_hooks.h"
#include "tests/fuzz/front_end_input.h"

using namespace target;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = false;
  if (!ready) {
    fuzz::QuietFrontEnd();
    engine::InstallEngineHooks();
    InstallTargetHooks();
    program::InstallProgramHooks();
    engine::InstallCommandHooks();
    ready = true;
  }
  const auto [project, file] = fuzz::SplitAtFirstNul(data, size);
  fuzz::WriteWorkFile(frontend::kProjectFileName, reinterpret_cast<const uint8_t*>(project.data()), project.size());
  fuzz::WriteWorkFile("DIRS.TXT", reinterpret_cast<const uint8_t*>(file.data()), file.size());
  engine::Shared.SharedText[0] = 0;
  frontend::LoadProjectSection(frontend::kSectionOpt);
  // As the engine takes it: out of the shared buffer, which the options then fill.
  static char work[engine::kSharedTextSize];
  std::memcpy(work, engine::Shared.SharedText, sizeof work);
  work[sizeof work - 1] = 0;
  std::memset(engine::Shared.SharedText, 0, sizeof engine::Shared.SharedText);
  engine::Eng = engine::EngineWords{};
  engine::CommandLine line(work);
  engine::ParseEngineOptions(line);
  if (line.pos != work) fuzz::NoteReached();
  fuzz::ClearWorkFolder();
  return 0;
}
