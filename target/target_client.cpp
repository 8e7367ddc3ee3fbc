// The typed wrappers of the target-access client, its error display, and re-initialising,
// resetting and closing the link.
#include "target/little_endian.h"
#include "target/target_client.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "engine/interpreter.h"
#include "engine/text_screen.h"
#include "host/codepage.h"
#include "host/dialogs.h"
#include "target/emulator_settings.h"

namespace target {

TargetClientWords TargetClient;
ClientHookTable ClientHooks;

namespace {

constexpr int kStatusTargetError = 0x1000;
constexpr const char* kReconnectNoteUtf8 = "\n RESETで再接続します";
constexpr const char* kLeftoverBreaksUtf8 = "ブレーク命令が残っています:";
constexpr int kLeftoverListLimit = 32;

bool IsLinkFailure(uint32_t code) {
  return code != 0 && TargetClient.Handle != 0 && code == VxeLinkError(TargetClient.Handle);
}

// The failed link's text on the console, on a line of its own, with the way back; also when
// the command was writing to another window or into a capture. Only engine code prints: a
// failure met by the front end is shown by the next command.
void PrintLinkFailure() {
  if (!engine::Co.EngineEntered || TargetClient.HoldLinkNote) return;
  engine::ConsoleOutputWords& out = engine::Out;
  const uint16_t mode = engine::EngineFlags.ScreenMode;
  const uint16_t lineList = out.LineListMode;
  char* const capture = out.CaptureText;
  const uint8_t consoleOn = out.ConsoleOutputOn;
  out.LineListMode = 0;
  out.CaptureText = nullptr;
  out.ConsoleOutputOn = 1;
  if (mode != engine::kModeConsole) {
    engine::SwitchWindowContext(mode, engine::kModeConsole);
    engine::EngineFlags.ScreenMode = engine::kModeConsole;
  }
  const bool midLine = out.LastPrintedChar != '\n';
  if (midLine) engine::PutChar('\n');
  engine::PutString(TargetClient.TargetErrorText);
  engine::PutString(host::Utf8ToCp932(kReconnectNoteUtf8).c_str());
  // The note ends its line: what the command prints next (the row it was reading for, a
  // message) goes on below it.
  if (mode != engine::kModeConsole || engine::Interp.CommandPhase == 1) engine::PutChar('\n');
  if (mode != engine::kModeConsole) {
    engine::SwitchWindowContext(engine::kModeConsole, mode);
    engine::EngineFlags.ScreenMode = mode;
  }
  out.LineListMode = lineList;
  out.CaptureText = capture;
  out.ConsoleOutputOn = consoleOn;
  TargetClient.LinkFailureShown = true;
  TargetClient.LinkFailureShownInCommand = true;
}

uint32_t ShowError(uint32_t code, bool commandError) {
  if (code == 0) return 0;
  engine::Hs.NoBeepOnce = 1;
  VxeGetErrorString(TargetClient.Handle, static_cast<int>(code), TargetClient.TargetErrorText,
                    kTargetErrorTextSize);
  if (IsLinkFailure(code)) {
    // Once when the link fails, then once in each command that needed it: a value that
    // could not be read never stands on the console without the reason.
    if (!TargetClient.LinkFailureShown || !TargetClient.LinkFailureShownInCommand) PrintLinkFailure();
    commandError = true;
  }
  if (commandError) engine::Eng.ErrorFlag = static_cast<uint16_t>(code);
  engine::SetStatusCode(kStatusTargetError, 4);
  return code;
}

// "<heading> FE00000C ..." for the addresses that may still hold a break instruction of the
// link, or "" when there are none.
std::string LeftoverBreakText(const char* separator) {
  uint32_t addresses[kLeftoverListLimit];
  const int count = VxePatchedAddresses(TargetClient.Handle, addresses, kLeftoverListLimit);
  if (count <= 0) return "";
  std::string text = host::Utf8ToCp932(kLeftoverBreaksUtf8);
  for (int i = 0; i < count && i < kLeftoverListLimit; ++i) {
    char address[16];
    std::snprintf(address, sizeof address, "%s%08X", i == 0 ? separator : " ", addresses[i]);
    text += address;
  }
  if (count > kLeftoverListLimit) text += " ...";
  return text;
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

bool TargetLinkFailed() {
  return TargetClient.Handle != 0 && !TargetClient.RunsWithoutBoard && VxeLinkError(TargetClient.Handle) != 0;
}

void BeginTargetCommand() { TargetClient.LinkFailureShownInCommand = false; }

int RefuseWhileLinkFailed() {
  if (!TargetLinkFailed()) return 0;
  const uint32_t code = VxeLinkError(TargetClient.Handle);
  VxeGetErrorString(TargetClient.Handle, static_cast<int>(code), TargetClient.TargetErrorText, kTargetErrorTextSize);
  PrintLinkFailure();
  engine::Eng.ErrorFlag = static_cast<uint16_t>(code);
  return 1;
}

uint32_t LinkReadValue(uint32_t address, int size) {
  switch (size) {
    case 1: return ReadUnit(address, 1);
    case 2: return ReadUnit(address, 2);
    default: return ReadUnit(address, 4);
  }
}

void LinkWriteValue(uint32_t address, uint32_t value, int size) {
  switch (size) {
    case 1: WriteUnit(address, value, 1); break;
    case 2: WriteUnit(address, value, 2); break;
    default: WriteUnit(address, value, 4); break;
  }
}

uint32_t LinkReadBlock(void* buffer, uint32_t address, uint16_t length) {
  if (length == 0) return 0;
  VxeAddress request{4, 0, address};
  uint32_t count = length;
  return ReportTargetError(VxeReadMemory(TargetClient.Handle, &request, &count, buffer));
}

uint32_t LinkWriteBlock(const void* buffer, uint32_t address, uint16_t length) {
  if (length == 0) return 0;
  VxeAddress request{4, 0, address};
  uint32_t count = length;
  return ReportTargetError(VxeWriteMemory(TargetClient.Handle, &request, &count, buffer));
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

int ReinitTarget(int flag) {
  // At start-up a failure is told where the board's lines would stand, below the banner.
  if (flag == 0 && engine::Co.EngineEntered) TargetClient.HoldLinkNote = true;
  // The reconnect runs on the front end's stack, never on the engine's own.
  uint32_t code = 0;
  engine::RunOnGuiStack([&code] { code = VxeInit(TargetClient.Handle); });
  if (code == 0) TargetClient.LinkFailureShown = false;
  ReportTargetError(code);
  ClientHooks.RefreshRegisters();
  ResetEmulatorSettings();
  return 0;
}

namespace {

// VxeReset or VxeResync on the front end's stack, with the error report and the breaks that
// a failed reconnect could not put back.
void ReconnectTarget(uint32_t (*reconnect)(VxeHandle)) {
  uint32_t code = 0;
  engine::RunOnGuiStack([&code, reconnect] { code = reconnect(TargetClient.Handle); });
  if (code == 0) TargetClient.LinkFailureShown = false;
  ReportTargetError(code);
  // The reconnect writes back the instructions that breaks replaced; when it failed, the
  // user learns where they still stand.
  const std::string leftover = code != 0 ? LeftoverBreakText("\n ") : "";
  if (!leftover.empty() && engine::Co.EngineEntered) {
    engine::PutChar(' ');
    engine::PutString(leftover.c_str());
    engine::PutChar('\n');
  }
}

}  // namespace

void ResetTarget() { ReconnectTarget(VxeReset); }
void ResyncTarget() { ReconnectTarget(VxeResync); }

void DisconnectTarget() {
  if (TargetLinkFailed()) {
    // Giving up a failed link with breaks in target memory: one reconnect puts the original
    // instructions back; what it could not restore is named.
    if (VxePatchedAddresses(TargetClient.Handle, nullptr, 0) > 0) VxeReset(TargetClient.Handle);
    const std::string leftover = TargetLinkFailed() ? LeftoverBreakText("\n") : "";
    if (!leftover.empty()) {
      host::BoxRequest box;
      box.caption = "ORVALE ERROR";
      box.text = leftover;
      box.icon = host::BoxIcon::Stop;
      host::ShowMessageBox(box);
    }
  }
  VxeClose(TargetClient.Handle);
}

void ShowMonitorInfo() {
  TargetClient.HoldLinkNote = false;
  if (TargetClient.Handle == 0) return;  // no board connected
  if (RefuseWhileLinkFailed()) {  // in place of the board's lines, which could not be read
    engine::PutChar('\n');
    return;
  }
  char text[kVxeErrorTextSize] = {0x0D, 0};
  VxeCommand(TargetClient.Handle, text, sizeof text);
  text[sizeof text - 1] = 0;
  engine::PutString(text);
  engine::PutChar('\n');
}

void ReinitTargetLink() { ReinitTarget(1); }
const char* LastTargetErrorText() { return TargetClient.TargetErrorText; }

}  // namespace target
