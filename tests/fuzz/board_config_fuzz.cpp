// The board configuration file VXODEBUG.CFG, read as the INIT command reads it, with the
// simulated board connected.
#include "engine/engine_words.h"
#include "target/board_config.h"
#include "tests/fuzz/board_session.h"
#include "tests/fuzz/fuzz_support.h"

using namespace target;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartWithBoard();
  fuzz::UseBoardPeer();
  fuzz::WriteWorkFile(kBoardConfigFileName, data, size);
  ResetBoardConfig();
  engine::Eng.ErrorFlag = 0;
  ReadTargetConfig(1);
  if (BoardConfig.MapWordCount || BoardConfig.InitPc.given) fuzz::NoteReached();
  fuzz::ClearWorkFolder();
  return 0;
}
