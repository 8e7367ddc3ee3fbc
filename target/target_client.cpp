// The typed wrappers of the target-access client, its error display, and re-initialising,
// resetting and closing the link.
#include "target/little_endian.h"
#include "target/target_client.h"

#include <cstring>

#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"

TargetClientWords TargetClient;
ClientHookTable ClientHooks;

namespace {

constexpr int kStatusTargetError = 0x1000;

uint32_t ShowError(uint32_t code, bool commandError) {
  if (code == 0) return 0;
  engine::Hs.NoBeepOnce = 1;
  VxeGetErrorString(TargetClient.Handle, static_cast<int>(code), TargetClient.TargetErrorText,
                    kTargetErrorTextSize);
  if (commandError) engine::Eng.ErrorFlag = static_cast<uint16_t>(code);
  engine::SetStatusCode(kStatusTargetError, 4);
  return code;
}

uint32_t ReadUnit(uint32_t address, uint16_t unit) {
  VxeAddress request{unit, 0, address};
  uint32_t length = unit;
  uint8_t bytes[4] = {};
  uint32_t code = VxeReadMemory(TargetClient.Handle, &request, &length, bytes);
  if (code != 0) {
    NoteTargetError(code);
    return 0;
  }
  return LoadLittleEndian(bytes, unit);
}

void WriteUnit(uint32_t address, uint32_t value, uint16_t unit) {
  VxeAddress request{unit, 0, address};
  uint32_t length = unit;
  uint8_t bytes[4];
  StoreLittleEndian(bytes, value, 4);
  NoteTargetError(VxeWriteMemory(TargetClient.Handle, &request, &length, bytes));
}

void BreakCall(uint32_t address, uint16_t kind, bool set) {
  VxeAddress request{kind, 0, address};
  uint32_t code = set ? VxeSetBreakpoint(TargetClient.Handle, &request)
                      : VxeRemoveBreakPoint(TargetClient.Handle, &request);
  engine::Eng.ErrorFlag = static_cast<uint16_t>(ReportTargetError(code));
}

}  // namespace

bool TargetLoadCancelled() { return ClientHooks.LoadCancelled(); }

uint32_t ReportTargetError(uint32_t code) { return ShowError(code, true); }
uint32_t NoteTargetError(uint32_t code) { return ShowError(code, false); }

uint32_t TargetReadByte(uint32_t address) { return ReadUnit(address, 1); }
uint32_t TargetReadWord(uint32_t address) { return ReadUnit(address, 2); }
uint32_t TargetReadDword(uint32_t address) { return ReadUnit(address, 4); }
void TargetWriteByte(uint32_t address, uint32_t value) { WriteUnit(address, value, 1); }
void TargetWriteWord(uint32_t address, uint32_t value) { WriteUnit(address, value, 2); }
void TargetWriteDword(uint32_t address, uint32_t value) { WriteUnit(address, value, 4); }

uint32_t TargetReadValue(uint32_t address, int size) {
  switch (size) {
    case 1: return TargetReadByte(address);
    case 2: return TargetReadWord(address);
    default: return TargetReadDword(address);
  }
}

void TargetWriteValue(uint32_t address, uint32_t value, int size) {
  switch (size) {
    case 1: TargetWriteByte(address, value); break;
    case 2: TargetWriteWord(address, value); break;
    default: TargetWriteDword(address, value); break;
  }
}

uint32_t TargetReadBlock(void* buffer, uint32_t address, uint16_t length) {
  if (length == 0) return 0;
  VxeAddress request{4, 0, address};
  uint32_t count = length;
  return ReportTargetError(VxeReadMemory(TargetClient.Handle, &request, &count, buffer));
}

uint32_t TargetWriteBlock(const void* buffer, uint32_t address, uint16_t length) {
  if (length == 0) return 0;
  VxeAddress request{4, 0, address};
  uint32_t count = length;
  return ReportTargetError(VxeWriteMemory(TargetClient.Handle, &request, &count, buffer));
}

int ReadTargetBlockChecked(void* buffer, uint32_t address, uint16_t length) {
  if (TargetLoadCancelled()) return 1;
  TargetReadBlock(buffer, address, length);
  return 0;
}

int WriteTargetBlockChecked(const void* buffer, uint32_t address, uint16_t length) {
  if (TargetLoadCancelled()) return 1;
  TargetWriteBlock(buffer, address, length);
  return 0;
}

int TargetFillPattern(uint32_t address, uint32_t length, const uint32_t* elements, int count, int unit) {
  if (count <= 0 || length == 0 || elements == nullptr) return 0;
  if (unit != 1 && unit != 2) unit = 4;
  if (count > kFillPatternLimit) count = kFillPatternLimit;
  uint8_t pattern[kFillPatternLimit * 4];
  for (int e = 0; e < count; ++e) {
    StoreLittleEndian(pattern + e * unit, elements[e], unit);
  }
  const uint16_t kind = static_cast<uint16_t>(unit);
  if (count == 1) {
    constexpr uint32_t kFillPiece = 0x10000;
    while (length > 0) {
      uint32_t piece = length < kFillPiece ? length : kFillPiece;
      VxeAddress request{kind, 0, address};
      if (ReportTargetError(VxeFillMemory(TargetClient.Handle, &request, piece, unit, pattern)) != 0) return 1;
      address += piece;
      length -= piece;
    }
    return 0;
  }
  const uint32_t patternBytes = static_cast<uint32_t>(count * unit);
  while (length > 0) {
    uint32_t piece = length < patternBytes ? length : patternBytes;
    VxeAddress request{kind, 0, address};
    if (ReportTargetError(VxeWriteMemory(TargetClient.Handle, &request, &piece, pattern)) != 0) return 1;
    uint32_t written = length < patternBytes ? length : patternBytes;
    address += written;
    length -= written;
  }
  return 0;
}

void SetSoftwareBreak(uint32_t address) { BreakCall(address, 0, true); }
void RemoveSoftwareBreak(uint32_t address) { BreakCall(address, 0, false); }
void SetHardwareBreak(uint32_t address) { BreakCall(address, kVxeHardwareBreakKind, true); }
void RemoveHardwareBreak(uint32_t address) { BreakCall(address, kVxeHardwareBreakKind, false); }

uint32_t TargetBreakStatus() {
  uint32_t status = 0;
  ReportTargetError(VxeGetBreakStatus(TargetClient.Handle, &status));
  return status;
}

int ReinitTarget(int /*flag*/) {
  // The reconnect runs on the front end's stack, never on the engine's own.
  uint32_t code = 0;
  engine::RunOnGuiStack([&code] { code = VxeInit(TargetClient.Handle); });
  ReportTargetError(code);
  ClientHooks.RefreshRegisters();
  return 0;
}

void ResetTarget() {
  uint32_t code = 0;
  engine::RunOnGuiStack([&code] { code = VxeReset(TargetClient.Handle); });
  ReportTargetError(code);
}

void DisconnectTarget() { VxeClose(TargetClient.Handle); }

void ShowMonitorInfo() {
  if (TargetClient.Handle == 0) return;  // no board connected
  char text[kVxeErrorTextSize] = {0x0D, 0};
  VxeCommand(TargetClient.Handle, text, sizeof text);
  text[sizeof text - 1] = 0;
  engine::PutString(text);
  engine::PutChar('\n');
}

namespace engine {

void ReinitTargetLink() { ReinitTarget(1); }
const char* LastTargetErrorText() { return TargetClient.TargetErrorText; }

}  // namespace engine
