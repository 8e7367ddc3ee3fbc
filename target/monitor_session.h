#pragma once
// The monitor session: connect and resynchronise, the register cache, the table of
// breakpoints patched into target memory, single-step planning, run and the stop poll.
#include <cstdint>

#include "target/monitor_link_state.h"

// Values of MonitorLink.VxeStatus: the run state (low byte, nonzero while the target runs,
// steps or a break was asked for) or the kind of the last stop.
enum LinkStatus : uint32_t {
  kLinkRunning = 1,
  kLinkStepping = 2,
  kLinkBreakRequested = 3,
  kLinkIdle = 0x1000,
  kLinkForcedBreak = 0x2000,
  kLinkBreakpoint = 0x4000,
  kLinkStepDone = 0x8000,
  kLinkUnknownException = 0x10000,
  kLinkExceptionTrap = 0x20000,
  kLinkBreakSignal = 0x80000,
};
constexpr uint32_t kLinkRunStateMask = 0xFF;

// VxoRun modes.
enum : int { kRunModeRun = 1, kRunModeStep = 2 };

// VxoFindBreakSlot modes.
enum : int { kFindByAddress = 1, kFindByKind = 2, kFindByBoth = 3 };

constexpr uint32_t kResetPc = 0xFE000000;
constexpr uint32_t kResetStackPointer = 0xFE0F7FF0;
constexpr uint32_t kStepTimeoutMs = 3000;
constexpr uint32_t kSyncWaitMs = 500;
constexpr uint32_t kSlotNotFound = 512;

uint32_t VxoConnect(int full);
void VxoResetSession();
void VxoWait(uint32_t ms);
// Waits until a received byte waits or ms pass; true when one waits.
bool VxoWaitForByte(uint32_t ms);
// True while nothing has gone to the monitor since a full connect succeeded.
inline bool VxoFreshFromFullConnect() {
  return MonitorLink.fullConnectValid && MonitorLink.VxoError == 0 &&
         MonitorLink.sentCount == MonitorLink.sentAtFullConnect;
}
uint32_t VxoResetTargetState();
// Reloads the register cache from the monitor as it stands, PC and stack pointer included.
uint32_t VxoReadTargetState();

uint32_t VxoReadGeneralRegs();
uint32_t VxoWriteGeneralRegs();
uint32_t VxoReadSystemRegs();
uint32_t VxoWriteSystemRegs();

void VxoClearBreakTable();
int VxoFindBreakSlot(uint32_t address, uint32_t kind, int mode);
int VxoAddBreakSlot(uint32_t address, uint32_t kind);
uint32_t VxoRemoveBreakSlot(uint32_t address, uint32_t kind);
// Frees every temporary step slot.
void VxoDropStepSlots();
uint32_t VxoPatchWord(uint32_t address, uint16_t halfword);
uint32_t VxoUnpatchWord(uint32_t address, uint16_t halfword);
// Patches the user break of a slot in, reads it back and takes it out again: 0 when memory
// took it, kErrSetBreakpoint when not. A patch cut off by a failed link stays noted in the
// slot, so its original goes back at the next restore or connect.
uint32_t VxoTryUserBreak(int slotIndex);
uint32_t VxoInsertBreaks();
uint32_t VxoRestoreBreaks();
uint32_t VxoPlanStep();
uint32_t VxoPollStop(uint32_t* status);
uint32_t VxoRun(int mode);
uint32_t VxoRegisterChanged(int registerNumber);
// The addresses where a break halfword of this session may still stand in place of the
// original instruction (at most max of them into addresses, which may be null); returns how
// many there are.
int VxoPatchedAddresses(uint32_t* addresses, int max);

// Register cache access by slot (0-31 general, 32 PC, 33 + n system register n).
uint32_t& CachedRegister(int slot);
