#pragma once
// The target-access client: the one caller of the Vxe interface. It keeps the link's handle,
// wraps each call into a typed operation, shows the text of every error, reads the
// connection options and opens the link at start-up, and passes monitor lines through.
#include <cstdint>

#include "host/hook.h"
#include "target/target_client_engine.h"
#include "target/vxe_interface.h"

namespace target {

constexpr int kTargetErrorTextSize = 128;

struct TargetClientWords {
  VxeHandle Handle = 0;
  char TargetErrorText[kTargetErrorTextSize] = {};
  // Set by a host that runs the engine with no board behind it (the script runner without
  // a board, engine tests): the INIT sequence then leaves the link and the configuration
  // file alone and keeps the default memory map.
  bool RunsWithoutBoard = false;
  // The text of the link's failure has reached the console since the link last came up, and
  // in the current command.
  bool LinkFailureShown = false;
  bool LinkFailureShownInCommand = false;
  // From the start-up's first connect to the banner: a failure met meanwhile is shown once,
  // in place of the board's lines.
  bool HoldLinkNote = false;
};
extern TargetClientWords TargetClient;

// Where the client reaches parts of the debugger built elsewhere. A hook not installed does
// nothing (or answers false).
struct ClientHookTable {
  // Run control: reads the registers back from the link into the engine.
  host::Hook<void()> RefreshRegisters{"RefreshRegisters"};
  // Load progress: true while the user is cancelling a load or an image transfer.
  host::Hook<bool()> LoadCancelled{"LoadCancelled"};
};
extern ClientHookTable ClientHooks;

// True while the user is cancelling a load: block transfers then do nothing.
bool TargetLoadCancelled();

// Connection.
// Reads the channel options from the option text; returns the error flag (also left in the
// engine's ErrorFlag). The options read before a bad one stay in force.
int ParseConnectionOptions(const char* optionText);
// Options (from the engine's shared option text), VxeOpen and the first VxeInit. 0 when
// connected; 1 after the failure has been shown in the "Exit ORVALE" box.
int ConnectTarget();
int ReinitTarget(int flag);
void ResetTarget();
// The link reset of a run whose break went unanswered: VxeResync in place of VxeReset, so the
// registers afterwards are the ones the board reported, never the reset PC.
void ResyncTarget();
void DisconnectTarget();
void ShowMonitorInfo();

// Error display: 0 does nothing; otherwise the text goes to TargetErrorText and the status
// line. ReportTargetError also makes the code the command error. A failure of the link itself
// is also printed on the console, with the note that RESET reconnects: at once, and in every
// later command that needs the board (the code becomes that command's error).
uint32_t ReportTargetError(uint32_t code);
uint32_t NoteTargetError(uint32_t code);

// True while the link has failed: every call that needs the board fails until INIT or RESET
// reconnects.
bool TargetLinkFailed();
// A new command line begins: the failed link's text is shown again at its first need.
void BeginTargetCommand();
// While the link has failed: prints its text and that RESET reconnects, makes it the command
// error and returns 1. Otherwise 0.
int RefuseWhileLinkFailed();

// The link itself, the layer below target memory (target_memory.h), which alone calls it:
// no map test, no pause of a running target, no cancelled load. A failed read gives 0 and
// shows the link's error; the block calls return the error code (0 when done).
uint32_t LinkReadValue(uint32_t address, int size);
void LinkWriteValue(uint32_t address, uint32_t value, int size);
uint32_t LinkReadBlock(void* buffer, uint32_t address, uint16_t length);
uint32_t LinkWriteBlock(const void* buffer, uint32_t address, uint16_t length);

// Fills length bytes from address with a pattern of count elements (at most 16) of unit
// bytes (1, 2 or 4) each. 0, or 1 after the first error.
constexpr int kFillPatternLimit = 16;
int TargetFillPattern(uint32_t address, uint32_t length, const uint32_t* elements, int count, int unit);

void SetSoftwareBreak(uint32_t address);
void RemoveSoftwareBreak(uint32_t address);
void SetHardwareBreak(uint32_t address);
void RemoveHardwareBreak(uint32_t address);
uint32_t TargetBreakStatus();

// The target keeps values in the host's byte order.
inline uint32_t TargetSwap32(uint32_t value) { return value; }
inline uint16_t TargetSwap16(uint16_t value) { return value; }
inline bool IsAddressBelow1M(uint32_t address) { return address <= 0xFFFFF; }

}  // namespace target
