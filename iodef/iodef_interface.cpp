// The guarded entry points of the I/O register viewer, the definition file by board id, and
// the target I/O of register access.
#include "iodef/iodef_interface.h"

#include "engine/coroutine.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "host/messages.h"
#include "iodef/bounded_copy.h"
#include "iodef/io_reader.h"
#include "iodef/preprocessor.h"
#include "target/target_client.h"
#include "target/target_memory.h"
#include "target/vxe_interface.h"

using namespace target;

namespace iodef {

IoDefWords IoDef;

namespace {

// Runs body under a restart context of its own with the engine's error flag clear, and
// puts the flag back. An engine abort inside the body ends it; the result is then failed.
template <typename T, typename Body>
T Guarded(T failed, Body body) {
  // The flag is cleared so that a body can take a nonzero flag as its own error, as IoDefReadIo
  // does. The result is assigned only when the body returns, so after an abort it is still failed;
  // outputs the body wrote through pointers before that keep their values.
  const uint16_t savedError = engine::Eng.ErrorFlag;
  engine::Eng.ErrorFlag = 0;
  T result = failed;
  engine::GuardedCall([&] { result = body(); });
  engine::Eng.ErrorFlag = savedError;
  return result;
}

template <typename Body>
void GuardedVoid(Body body) {
  Guarded<int>(0, [&] {
    body();
    return 0;
  });
}

// Board ids of each definition file (-1 fills the rest of a row).
const struct {
  int ids[3];
  const char* file;
} kDefinitionFiles[] = {
    {{16, 19, -1}, "VXOV831.IO"},     {{28, 29, -1}, "VXOV832.IO"},     {{0, 6, 15}, "VXOV851.IO"},
    {{7, 12, -1}, "VXOV852.IO"},      {{5, 8, -1}, "VXOV853.IO"},       {{9, 13, -1}, "VXOV854.IO"},
    {{22, -1, -1}, "VXOV850SA1.IO"},  {{47, -1, -1}, "VXOV850SB1.IO"},  {{50, -1, -1}, "VXOV850EMA1.IO"},
    {{51, -1, -1}, "VXOV850EIA1.IO"}, {{53, 54, -1}, "VXOVR4122.IO"},   {{67, 68, -1}, "VXOARM9.IO"},
    {{70, 71, -1}, "VXOVR4131.IO"},   {{72, 73, -1}, "VXOVR4181A.IO"},  {{77, 78, -1}, "VXOARM925.IO"},
    {{83, -1, -1}, "VXOV850EME2.IO"},
};

}  // namespace

// An id in no row gives VXOV830.IO. The -1 fillers match nothing, since boardId is unsigned and
// compares as 0 to 65535.
const char* IoDefinitionFileNameFor(uint16_t boardId) {
  for (const auto& entry : kDefinitionFiles)
    for (int id : entry.ids)
      if (id == boardId) return entry.file;
  return "VXOV830.IO";
}

// Gives 0 when the environment cannot be read; 0 is also an id in the table, so IoDefFileName then
// gives VXOV851.IO.
uint16_t IoBoardId() {
  VxeEnv env{};
  uint8_t data[kVxeEnvDataSize] = {};
  if (VxeGetEnv(TargetClient.Handle, &env, data) != 0) return 0;
  return env.boardId;
}

const char* IoDefFileName() { return IoDefinitionFileNameFor(IoBoardId()); }

int IoDefOpen() { return Guarded(0, [] { return IoLoad(); }); }

int IoDefLocate(uint32_t id, uint32_t* line) {
  if (line) *line = 0;
  return Guarded(0, [&] {
    if (Io.Error) return 0;
    // IoNodeToLine comes first because it expands the groups around the node, which changes the
    // number of visible lines returned below.
    const uint32_t at = IoNodeToLine(id);
    if (line) *line = at;
    return static_cast<int>(IoVisibleLines());
  });
}

// Returns the visible lines after the change; a line that holds no node changes nothing.
int IoDefExpand(uint32_t line) { return Guarded(0, [&] { return static_cast<int>(IoExpandAt(line)); }); }
int IoDefCollapse(uint32_t line) { return Guarded(0, [&] { return static_cast<int>(IoCollapseAt(line)); }); }
int IoDefOpenItem(uint32_t lineOrId, int byId) { return Guarded(-1, [&] { return IoOpenItem(lineOrId, byId); }); }

IoNode* IoDefNodeAt(uint32_t line, uint16_t* id) {
  if (id) *id = 0;
  return Guarded<IoNode*>(nullptr, [&] { return IoNodeAt(line, id); });
}

// The pointer leads into the reader's pages, not to a copy: writes through it change the store,
// and it must not be kept across IoDefRestoreTables, which puts the contents into new pages.
IoNode* IoDefNode(uint32_t id) { return Guarded<IoNode*>(nullptr, [&] { return IoNodeRecord(id); }); }
IoField* IoDefField(uint32_t index) { return Guarded<IoField*>(nullptr, [&] { return IoFieldRecord(index); }); }
IoValueName* IoDefValueName(uint32_t index) {
  return Guarded<IoValueName*>(nullptr, [&] { return IoValueNameRecord(index); });
}

char* IoDefString(uint32_t handle, char* destination, size_t size) {
  // Zeroed so that an abort before the fetch leaves an empty text to copy; the buffer size cuts
  // longer texts to 199 bytes.
  char text[kIoDefStringSize] = {};
  GuardedVoid([&] { IoFetchString(handle, text, sizeof text); });
  CopyBounded(destination, size, text);
  return destination;
}

uint16_t IoDefGetError(uint16_t* value, uint16_t* line) {
  return Guarded<uint16_t>(0, [&] { return IoGetError(value, line); });
}

int IoDefParseNumber(const char* text, uint32_t* value, int radix) {
  return Guarded(1, [&] { return IoParseNumber(text, radix, value); });
}

void IoDefHelpStart(uint32_t position) {
  GuardedVoid([&] { IoHelpStart(position); });
}

int IoDefHelpNextLine(char* buffer, size_t size) {
  // Emptied first so that an abort before a line is read leaves no old text in the buffer; the
  // abort itself gives 1.
  if (size > 0) buffer[0] = 0;
  return Guarded(1, [&] { return IoHelpNextLine(buffer, size); });
}

int IoDefGetString(int ignored, char* buffer, size_t size) {
  return Guarded(0, [&] { return IoGetStringRegister(ignored, buffer, size); });
}

int IoDefSetString(int ignored, const char* buffer) {
  return Guarded(0, [&] { return IoSetStringRegister(ignored, buffer); });
}

uint32_t IoDefReadIo(uint32_t address, int size, bool* done) {
  if (done) *done = false;
  return Guarded<uint32_t>(0, [&]() -> uint32_t {
    // A failure waiting to be shown stops every further access of the viewer.
    if (engine::Hs.PendingMessage != 0) return 0;
    uint32_t v;
    switch (size) {
      case 1: v = TargetInByte(address) & 0xFFu; break;
      case 2: v = TargetInWord(address) & 0xFFFFu; break;
      case 4: v = TargetInDword(address); break;
      default: return 0;
    }
    // Guarded cleared the flag, so a nonzero value here comes from this access. done then stays
    // false, and IoReadRegister keeps the old value and marks it stale.
    if (engine::Eng.ErrorFlag) return 0;
    if (done) *done = true;
    return v;
  });
}

void IoDefWriteIo(uint32_t address, uint32_t value, int size, bool* done) {
  if (done) *done = false;
  GuardedVoid([&] {
    if (engine::Hs.PendingMessage != 0) return;
    // Only the low bytes that fit the size are sent: 0x1234 with size 1 writes 0x34. Another size,
    // such as the 0 of an item without one, leaves done false.
    switch (size) {
      case 1: TargetOutByte(address, value & 0xFFu); break;
      case 2: TargetOutWord(address, value & 0xFFFFu); break;
      case 4: TargetOutDword(address, value); break;
      default: return;
    }
    if (!engine::Eng.ErrorFlag && done) *done = true;
  });
}

// The resource number is the file-not-found message plus the code's distance from kIoErrNoFile, so
// code 3 takes the one 2 after it; code 0 gives "" without a lookup.
const char* IoDefErrorText(uint16_t code) {
  const char* text = code ? host::StringResource(host::kMsgIoDefinitionFileNotFound + (code - kIoErrNoFile)) : nullptr;
  return text ? text : "";
}

void IoDefClose() {
  PpCloseOutput();
  Io.File = -1;
}

}  // namespace iodef
