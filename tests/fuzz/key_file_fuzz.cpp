// Key playback files (the -KEY option): pacing lines, key code lines and typed text lines,
// played to their end. The pacing waits are cut short: they are time, not reading.
#include <algorithm>

#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "engine/key_files.h"
#include "host/tick.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = false;
  if (!ready) {
    fuzz::EnterWorkFolder();
    fuzz::QuietHost();
    host::UseFakeClock();
    ready = true;
  }
  std::string path = fuzz::WriteWorkFile("PLAY.KEY", data, size);
  intptr_t h = engine::SysOpenFile(path.c_str(), 0);
  if (h <= 0) __builtin_trap();
  engine::Eng.KeyPlaybackFlag = h;
  engine::KeyFiles = {};
  bool keys = false;
  while (engine::PlaybackActive()) {
    host::AdvanceFakeClock(55);
    if (engine::PlaybackKeyEvent() == 0) engine::KeyFiles.Counter = std::max(engine::KeyFiles.Counter, engine::KeyFiles.TmMax);
    else keys = true;
  }
  if (keys) fuzz::NoteReached();
  fuzz::ClearWorkFolder();
  return 0;
}
