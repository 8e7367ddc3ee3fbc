// The tool-interface library's callbacks as a library would call them while the engine waits,
// with a program loaded on the simulated board: the input is a list of calls, each an
// operation byte, a 16-bit number (a register number or a count), a 32-bit address or value
// and a name up to its NUL, all little-endian. Names, counts and register numbers reach the
// callbacks as given.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "frontend/tool_interface.h"
#include "program/elf_reader.h"
#include "program/load_command.h"
#include "program/symbol_store.h"
#include "tests/fuzz/board_session.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

struct Call {
  uint8_t operation;
  uint16_t number;
  uint32_t address;
  std::string name;
};

// The next call of the input, or false at its end.
bool NextCall(const uint8_t*& at, const uint8_t* end, Call& call) {
  if (end - at < 7) return false;
  call.operation = at[0];
  call.number = static_cast<uint16_t>(at[1] | at[2] << 8);
  call.address = static_cast<uint32_t>(at[3] | at[4] << 8 | at[5] << 16) | static_cast<uint32_t>(at[6]) << 24;
  at += 7;
  const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(at, 0, static_cast<size_t>(end - at)));
  const uint8_t* nameEnd = nul ? nul : end;
  call.name.assign(reinterpret_cast<const char*>(at), static_cast<size_t>(nameEnd - at));
  at = nul ? nul + 1 : end;
  return true;
}

void LoadProgram() {
  fuzz::StartWithBoard();
  fuzz::UseBoardPeer();
  program::ResetSymbolTables();
  program::Load.LoadFlags = program::kLoadAll;
  engine::Eng.ObjectKind = program::kObjectGcc;
  program::LoadObjectFile(VXO_FUZZ_PROGRAM, 0);
  if (program::Store.SymbolCount == 0) __builtin_trap();
}

// A buffer as large as the largest count.
uint8_t Buffer[0x10000];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = false;
  if (!ready) {
    LoadProgram();
    ready = true;
  }
  fuzz::UseBoardPeer();
  const ZelCallbacks& t = frontend::ToolCallbackTable();
  bool answered = false;
  const uint8_t* at = data;
  Call call;
  while (NextCall(at, data + size, call)) {
    engine::Hs.EngineStatus = engine::kEngineWaiting;
    engine::Hs.PendingMessage = 0;
    uint16_t count = 0, line = 0;
    uint32_t value = 0;
    char name[ZEL_SYMBOL_NAME_SIZE], file[ZEL_FILE_NAME_SIZE];
    int32_t result = ZEL_NOT_SUPPORTED;
    const int operation = call.operation % 9;
    switch (operation) {
      case 0: result = t.ZelReadMemory(call.address, call.number, &count, Buffer); break;
      case 1:
        std::memcpy(Buffer, call.name.data(), std::min(call.name.size(), sizeof Buffer));
        result = t.ZelWriteMemory(call.address, call.number, Buffer, &count);
        break;
      case 2: result = t.ZelReadRegister(call.number, &value); break;
      case 3: result = t.ZelWriteRegister(call.number, call.address); break;
      case 4: result = t.ZelSymbolToAddress(call.name.c_str(), &value); break;
      case 5: result = t.ZelAddressToSymbol(call.address, name, &value); break;
      case 6: result = t.ZelAddressToSourceLine(call.address, file, name, &line); break;
      case 7: result = t.ZelShowSource(call.address); break;
      default: result = t.ZelSetBreakpoint(call.address); break;
    }
    // A callback that reads memory, a register or the symbols answered.
    if (result == ZEL_OK && (operation == 0 || operation == 2 || operation == 4 || operation == 5 || operation == 6))
      answered = true;
    // No engine runs the requests the callbacks post; the next call finds none waiting.
    engine::Hs.ToolRequest = 0;
  }
  if (answered) fuzz::NoteReached();
  // Back in the folder the process started in, where the fuzzer reads its inputs.
  fuzz::ClearWorkFolder();
  return 0;
}
