// The engine's option text as a project file hands it over: the bytes before the input's first
// NUL are the project file, whose option section goes ahead of the option text; those after it
// are the file a "-SD$FILE" option names (DIRS.TXT in the seeds). The text is then parsed as
// at the engine's start.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "engine/engine_words.h"
#include "engine/install_hooks.h"
#include "engine/startup.h"
#include "frontend/project_file.h"
#include "program/install_hooks.h"
#include "target/install_hooks.h"
#include "tests/fuzz/fuzz_support.h"
#include "ui/messages.h"
#include "ui/services.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = false;
  if (!ready) {
    fuzz::EnterWorkFolder();
    fuzz::QuietHost();
    ui::SetMessageBoxHandler([](const char*, const char*, unsigned) { return ui::IDOK; });
    engine::InstallEngineHooks();
    InstallTargetHooks();
    program::InstallProgramHooks();
    ready = true;
  }
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t split = std::min(input.find('\0'), input.size());
  fuzz::WriteWorkFile(frontend::kProjectFileName, data, split);
  const std::string_view file = split < size ? input.substr(split + 1) : std::string_view{};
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
