// The project file VXODEBUG.OPJ: read at start-up (layouts, settings, then the connect to the
// simulated board), each section read on its own and re-applied, then every section written
// back as at close, and a user layout after them, in one save.
#include <string>

#include "engine/engine_words.h"
#include "frontend/project_file.h"
#include "target/link_log.h"
#include "tests/fuzz/board_session.h"
#include "tests/fuzz/fuzz_support.h"
#include "ui/messages.h"
#include "ui/services.h"

// An input allocates tens of kilobytes (the project text and its sections).
extern "C" const bool FuzzSmallQuarantine = true;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = false;
  if (!ready) {
    fuzz::StartWithBoard();
    ui::SetMessageBoxHandler([](const char*, const char*, unsigned) { return ui::IDOK; });
    ready = true;
  }
  fuzz::UseBoardPeer();
  fuzz::WriteWorkFile(frontend::kProjectFileName, data, size);
  engine::Shared.SharedText[0] = 0;
  frontend::LoadProjectSection(0);
  for (int n : {frontend::kSectionBrk, frontend::kSectionOpt, frontend::kSectionDir, frontend::kSectionPrj})
    frontend::LoadProjectSection(n);
  // The option section goes ahead of the option text.
  if (engine::Shared.SharedText[0]) fuzz::NoteReached();
  for (int n : {frontend::kSectionUsr1, frontend::kSectionUsr2, frontend::kSectionUsr3})
    frontend::LoadProjectSection(n | frontend::kReapplyFlag);
  frontend::SaveProjectSections({frontend::kSectionSys, frontend::kSectionBrk, frontend::kSectionOpt,
                                 frontend::kSectionDir, frontend::kSectionPrj, frontend::kSectionEnd,
                                 frontend::kSectionUsr2});
  // The project file is written for every input, and the connect's link log anew at every
  // start-up: kept, the log is found by its name at once instead of by a look through the folder.
  fuzz::ClearWorkFolder({frontend::kProjectFileName, kLinkLogFileName});
  return 0;
}
