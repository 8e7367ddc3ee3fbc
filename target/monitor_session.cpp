/*
 * Runs the session with the debug monitor: connecting, exchanging registers, placing breaks,
 * planning steps and following a run to its stop. The register cache and break table in
 * MonitorLink are shared by these jobs. VxoRun patches the breaks in, sends the cached registers
 * and starts the target; VxoPollStop takes the stop byte, reads the registers back and takes the
 * breaks out. A step needs VxoPlanStep before VxoRun, because the plan adds the step slots.
 * Failures stay in VxoError and hold back much of the later work until VxoConnect or
 * VxoResetSession clears them.
 */
#include "target/monitor_session.h"

#include <algorithm>

#include "commdrv/vxodrv.h"
#include "host/tick.h"
#include "target/link_hooks.h"
#include "target/link_log.h"
#include "target/monitor_link_state.h"
#include "target/monitor_wire.h"
#include "target/step_planner.h"

namespace {

uint32_t& Error() { return MonitorLink.VxoError; }
BreakSlot* Slots() { return MonitorLink.VxoBreakTable; }

// The system registers that the monitor exchanges, in the order of 'r'.
constexpr int kReadSystemOrder[] = {0, 1, 2, 3, 4, 5, 6, 7, 16, 17, 31};
// And of 'a': EIPC, EIPSW, FEPC, FEPSW, PSW, TKCW, HCCW.
constexpr int kWriteSystemOrder[] = {0, 1, 2, 3, 5, 7, 31};
constexpr int kPswRegister = 5;
constexpr uint32_t kPswKeptAtReset = 0x20;

uint32_t Ack() {
  uint8_t ack;
  return VxoRcvAck(&ack, kByteTimeoutMs);
}

// Tells whether a software break owns the address. A hardware slot at the same place then leaves
// patching and restoring to it.
bool UserOrStepSlotAt(uint32_t address) {
  for (int i = 0; i < kBreakSlotCount; ++i) {
    const BreakSlot& s = Slots()[i];
    if ((s.kind == kSlotUser || s.kind == kSlotStep) && s.address == address) return true;
  }
  return false;
}

// Remembers a patch whose slot goes away, so that the next connect puts the original back.
void StrandPatch(const BreakSlot& slot) {
  // Without a saved original there is nothing that a later connect could write back.
  if (!slot.patched || !slot.hasOriginal || MonitorLink.strandedCount >= kStrandedPatchLimit) return;
  MonitorLink.stranded[MonitorLink.strandedCount++] = StrandedPatch{slot.address, slot.saved};
}

void FreeSlot(BreakSlot& slot) {
  // Must come before the slot is cleared, which wipes the address and the saved halfword. Nothing
  // is written to the target here.
  StrandPatch(slot);
  slot = BreakSlot{};
}

// Patches a break halfword in and keeps the original. A break halfword found in memory is
// never taken for the original: the slot keeps the one it saved before, or, having none,
// leaves memory as it found it when the break comes out again. With readBack, true only when
// the break halfword reads back (memory that ignores writes never stops the target).
bool PatchSlot(BreakSlot& slot, uint16_t breakHalfword, bool readBack = false) {
  if (slot.patched) return true;
  // The original has to come from target memory, not from the cached line. The cache is switched
  // on again before the error test, so a failed read does not leave it off.
  MonitorLink.VxoReadCache.enabled = false;
  const uint32_t old = VxoReadMemoryUnit(slot.address, 2);
  MonitorLink.VxoReadCache.enabled = true;
  if (Error() != 0) return false;
  if (!IsBreakHalfword(old)) {
    slot.saved = old;
    slot.hasOriginal = true;
  }
  // From here on the break may be in memory, even when the write's acknowledgement is lost:
  // the slot counts as patched, so the original goes back at the next restore or connect.
  slot.patched = true;
  VxoWriteMemoryUnit(slot.address, breakHalfword, 2);
  VxoDropReadCacheIfTouched(slot.address, 2);
  if (Error() != 0 || !readBack) return Error() == 0;
  MonitorLink.VxoReadCache.enabled = false;
  const uint32_t back = VxoReadMemoryUnit(slot.address, 2);
  MonitorLink.VxoReadCache.enabled = true;
  return Error() == 0 && back == breakHalfword;
}

// A failed write leaves the slot marked as patched, so the next restore or connect tries again. A
// slot without an original only loses its mark.
bool UnpatchSlot(BreakSlot& slot) {
  if (!slot.patched) return true;
  if (slot.hasOriginal) {
    VxoUnpatchWord(slot.address, static_cast<uint16_t>(slot.saved));
    if (Error() != 0) return false;
  }
  slot.patched = false;
  return true;
}

// After a reconnect: writes back every original that is still replaced by a break.
void RestoreLeftoverPatches() {
  for (int i = kBreakSlotCount - 1; i >= 0 && Error() == 0; --i) UnpatchSlot(Slots()[i]);
  // Taken from the end, so if an address was stranded twice, its oldest original is written last.
  // An entry is dropped only after its write succeeded; the rest wait for another connect.
  while (MonitorLink.strandedCount > 0 && Error() == 0) {
    const StrandedPatch& p = MonitorLink.stranded[MonitorLink.strandedCount - 1];
    VxoUnpatchWord(p.address, static_cast<uint16_t>(p.saved));
    if (Error() == 0) --MonitorLink.strandedCount;
  }
}

bool HardwareSlotActive(int* slotIndex) {
  if (MonitorLink.hardwareBreakKind == 0) return false;
  int slot = VxoFindBreakSlot(MonitorLink.hardwareBreakAddress, kSlotHardware, kFindByBoth);
  if (slot < 0) return false;
  *slotIndex = slot;
  return true;
}

}  // namespace

uint32_t& CachedRegister(int slot) {
  // Clamping keeps a bad slot number inside the table: -1 refers to r0 and 70 to slot 64.
  return MonitorLink.VxoRegCache[std::clamp(slot, 0, kRegisterSlots - 1)][0];
}

// The driver is asked before the time is tested, so even a wait of 0 ms sees a byte that is
// already there. The unsigned difference of ticks stays right when the counter wraps.
bool VxoWaitForByte(uint32_t ms) {
  uint32_t start = host::Tick();
  for (;;) {
    if (VxeGetCheckCommonDriver() != 0) return true;
    uint32_t elapsed = host::Tick() - start;
    if (elapsed >= ms) return false;
    LinkIdleHook();
    host::SleepMs(std::min<uint32_t>(ms - elapsed, 10));
  }
}

void VxoWait(uint32_t ms) {
  uint32_t start = host::Tick();
  for (uint32_t elapsed = 0; elapsed < ms; elapsed = host::Tick() - start) {
    LinkIdleHook();
    host::SleepMs(std::min<uint32_t>(ms - elapsed, 10));
  }
}

// Break slots, stranded patches and cached registers are left alone, so VxoConnect can still
// restore originals after calling this.
void VxoResetSession() {
  MonitorLink.VxeStatus = kLinkIdle;
  Error() = 0;
  MonitorLink.breakSent = false;
  MonitorLink.expectedBoardKind = kBoardKindV831;
}

uint32_t VxoConnect(int full) {
  MonitorLink.fullConnectValid = false;
  VxoDropReadCache();
  MonitorLink.VxoReadCache.enabled = true;
  // A link with an error is closed and opened again before the sync; a healthy one just gets a
  // pause.
  if (Error() != 0) {
    VxeCloseCommonDriver();
    VxoWait(100);
    Error() = static_cast<uint32_t>(VxeOpenCommonDriver(MonitorLink.comDev, MonitorLink.comParameter));
    VxoWait(300);
    VxoSndCommand(kCmdAbandon);
    VxoWait(200);
  } else {
    VxoWait(500);
  }

  int tries = MonitorLink.comDev < kChannelIsa ? 10 : 5;
  bool synced = false;
  for (int i = 0; i < tries && !synced; ++i) {
    // The sync byte goes straight to the driver, so it must be logged and counted here. A send
    // failure ends the tries, while a missing or wrong echo leads to the next one.
    int result = VxePutCharCommonDriver(kCmdSync);
    VxoLogByte(kLogSend, kLogCommand, kCmdSync, result);
    if (result != 0) break;
    ++MonitorLink.sentCount;
    // The echo is taken as soon as it waits; a monitor that has not answered within the
    // sync wait gets the next try.
    if (VxoWaitForByte(kSyncWaitMs)) {
      uint8_t echo = 0;
      result = VxeGetCharCommonDriver(&echo, static_cast<int>(kByteTimeoutMs));
      VxoLogByte(kLogReceive, kLogResponse, echo, result);
      synced = result == 0 && echo == kCmdSync;
    }
  }
  if (!synced) {
    Error() = kErrCannotConnect;
    VxoLogError(kLogBegin, "VxoConnect()", "", 0);
    VxoLogError(kLogEnd, "VxoConnect()", "VxoError", kErrCannotConnect);
    return Error();
  }
  Error() = 0;
  VxoSndCommand(0x00);
  VxoSndCommand(0x00);
  // Clears any error left by the two zero commands, since RestoreLeftoverPatches does nothing
  // while one is set. It also sets the board kind expected before VxoCheckBoard runs.
  VxoResetSession();
  RestoreLeftoverPatches();
  if (full != 0) {
    VxoCheckBoard();
    VxoCheckRomSum();
    VxoReadRomId();
    MonitorLink.fullConnectValid = Error() == 0;
    // Taken after the checks, so that the bytes they sent do not count as later traffic.
    MonitorLink.sentAtFullConnect = MonitorLink.sentCount;
  }
  return Error();
}

uint32_t VxoReadGeneralRegs() {
  if (Error() != 0) return Error();
  VxoSndCommand(kCmdReadGeneralRegs);
  for (int i = 0; i <= kPcSlot && Error() == 0; ++i) VxoRcvDword(&CachedRegister(i));
  // r0 is fixed at zero on this processor, whatever the monitor sends for it.
  CachedRegister(0) = 0;
  return Ack();
}

uint32_t VxoWriteGeneralRegs() {
  VxoSndCommand(kCmdWriteGeneralRegs);
  for (int i = 0; i <= kPcSlot; ++i) VxoSndDword(CachedRegister(i));
  return Ack();
}

uint32_t VxoReadSystemRegs() {
  if (Error() != 0) return Error();
  VxoSndCommand(kCmdReadSystemRegs);
  for (int n : kReadSystemOrder) {
    if (Error() == 0) VxoRcvDword(&CachedRegister(kSystemSlot + n));
  }
  return Ack();
}

uint32_t VxoWriteSystemRegs() {
  VxoSndCommand(kCmdWriteSystemRegs);
  // Fewer registers go out than come in: sr4, sr6, sr16 and sr17 are read but not sent, so
  // changing them in the cache has no effect on the target.
  for (int n : kWriteSystemOrder) VxoSndDword(CachedRegister(kSystemSlot + n));
  return Ack();
}

uint32_t VxoReadTargetState() {
  // System registers that the monitor does not send then show 0, and a failed read cannot leave
  // old values looking current.
  for (auto& slot : MonitorLink.VxoRegCache) slot[0] = slot[1] = 0;
  VxoReadSystemRegs();
  VxoReadGeneralRegs();
  return Error();
}

// Changes the cache only; the target gets these values when they are next written, as VxoRun does.
// Of PSW, just the bit in kPswKeptAtReset survives: FF becomes 20.
uint32_t VxoResetTargetState() {
  VxoReadTargetState();
  CachedRegister(kSystemSlot + kPswRegister) &= kPswKeptAtReset;
  CachedRegister(kPcSlot) = kResetPc;
  CachedRegister(3) = kResetStackPointer;
  return Error();
}

void VxoClearBreakTable() {
  for (int i = 0; i < kBreakSlotCount; ++i) FreeSlot(Slots()[i]);
}

int VxoFindBreakSlot(uint32_t address, uint32_t kind, int mode) {
  for (int i = kBreakSlotCount - 1; i >= 0; --i) {
    const BreakSlot& s = Slots()[i];
    bool hit = false;
    // A free slot holds address 0, so without the kind test a search for address 0 would hit it.
    if (mode == kFindByAddress) hit = s.kind != kSlotFree && s.address == address;
    if (mode == kFindByKind) hit = s.kind == kind;
    if (mode == kFindByBoth) hit = s.kind == kind && s.address == address;
    if (hit) return i;
  }
  return -1;
}

// Takes the highest free slot and returns -1 when the table is full. Duplicates are not looked
// for, and memory stays unpatched until VxoInsertBreaks.
int VxoAddBreakSlot(uint32_t address, uint32_t kind) {
  int slot = VxoFindBreakSlot(0, kSlotFree, kFindByKind);
  if (slot < 0) return -1;
  Slots()[slot] = BreakSlot{};
  Slots()[slot].kind = kind;
  Slots()[slot].address = address;
  return slot;
}

uint32_t VxoRemoveBreakSlot(uint32_t address, uint32_t kind) {
  if (kind == kSlotStep) {
    for (int n = 0; n < MonitorLink.stepPlan.count; ++n) {
      // Step slots are removed by number, ignoring the address. One may already be gone, because
      // VxoInsertBreaks frees a step slot that shares its address with a user break.
      int slot = VxoFindBreakSlot(0, kSlotStep, kFindByKind);
      if (slot >= 0) FreeSlot(Slots()[slot]);
    }
    return 0;
  }
  int slot = VxoFindBreakSlot(address, kind, kFindByBoth);
  if (slot < 0) return kSlotNotFound;
  FreeSlot(Slots()[slot]);
  return 0;
}

void VxoDropStepSlots() {
  for (BreakSlot& slot : MonitorLink.VxoBreakTable) {
    if (slot.kind == kSlotStep) FreeSlot(slot);
  }
  MonitorLink.stepPlan.count = 0;
}

uint32_t VxoPatchWord(uint32_t address, uint16_t halfword) {
  MonitorLink.VxoReadCache.enabled = false;
  uint32_t old = VxoReadMemoryUnit(address, 2);
  MonitorLink.VxoReadCache.enabled = true;
  VxoWriteMemoryUnit(address, halfword, 2);
  // The cached line may still hold the halfword from before the write.
  VxoDropReadCacheIfTouched(address, 2);
  return old;
}

uint32_t VxoUnpatchWord(uint32_t address, uint16_t halfword) { return VxoPatchWord(address, halfword); }

// Tests a location by patching the break in, reading it back and taking it out again. A link error
// takes precedence over the answer that the break did not hold.
uint32_t VxoTryUserBreak(int slotIndex) {
  if (slotIndex < 0 || slotIndex >= kBreakSlotCount) return kErrSetBreakpoint;
  BreakSlot& s = Slots()[slotIndex];
  const bool landed = PatchSlot(s, kUserBreakHalfword, true);
  UnpatchSlot(s);
  if (Error() != 0) return Error();
  return landed ? 0u : static_cast<uint32_t>(kErrSetBreakpoint);
}

uint32_t VxoInsertBreaks() {
  bool userBreakMissing = false;
  for (int i = kBreakSlotCount - 1; i >= 0 && Error() == 0; --i) {
    BreakSlot& s = Slots()[i];
    if (s.kind == kSlotUser) {
      if (!PatchSlot(s, kUserBreakHalfword, true)) userBreakMissing = true;
    } else if (s.kind == kSlotStep) {
      // The user break stops the step there as well, and a second patch would read the first break
      // where the original should be.
      if (VxoFindBreakSlot(s.address, kSlotUser, kFindByBoth) >= 0) {
        FreeSlot(s);
      } else {
        PatchSlot(s, kStepBreakHalfword);
      }
    }
  }
  int hw;
  if (Error() == 0 && HardwareSlotActive(&hw)) {
    BreakSlot& s = Slots()[hw];
    if (UserOrStepSlotAt(s.address)) {
      if (!s.patched) {
        s.saved = 0;
        s.hasOriginal = false;
      }
    } else if (PatchSlot(s, kHardwareBreakHalfword) && CachedRegister(kPcSlot) == s.address) {
      // Moves PC past the two-byte break just patched in. Only the cache changes, so VxoRun has to
      // send the registers after inserting the breaks.
      CachedRegister(kPcSlot) += 2;
      VxoRegisterChanged(kPcSlot);
    }
  }
  if (Error() == 0 && userBreakMissing) {
    // A run that could not stop where the user asked is not started.
    VxoRestoreBreaks();
    // The code is returned without being put in VxoError, so the link stays usable after a break
    // that did not hold.
    return Error() != 0 ? Error() : kErrSetBreakpoint;
  }
  return Error();
}

uint32_t VxoRestoreBreaks() {
  for (int i = kBreakSlotCount - 1; i >= 0 && Error() == 0; --i) {
    BreakSlot& s = Slots()[i];
    if (s.kind == kSlotUser || s.kind == kSlotStep) UnpatchSlot(s);
  }
  int hw;
  if (Error() == 0 && HardwareSlotActive(&hw) && !UserOrStepSlotAt(Slots()[hw].address)) UnpatchSlot(Slots()[hw]);
  return Error();
}

uint32_t VxoPlanStep() {
  if (Error() != 0) return Error();
  uint32_t pc = CachedRegister(kPcSlot);
  uint32_t word = 0;
  MonitorLink.VxoReadCache.enabled = false;
  VxoReadMemoryAny(pc, &word, 4);
  MonitorLink.VxoReadCache.enabled = true;
  if (Error() != 0) return Error();
  MonitorLink.stepPlan.instruction = word;
  // The cache keeps pairs of words, while the planner takes the 32 values in a row.
  uint32_t general[32];
  for (int i = 0; i < 32; ++i) general[i] = CachedRegister(i);
  StepRegisters registers{general, CachedRegister(kSystemSlot + 0), CachedRegister(kSystemSlot + 2),
                          CachedRegister(kSystemSlot + 16), CachedRegister(kSystemSlot + kPswRegister)};
  StepTargets targets = PlanStepTargets(pc, word, registers);
  // Slots of an earlier plan are not freed here, so they should be dropped first, as
  // VxoDropStepSlots does. If the table fills up, the count covers just the targets that got a
  // slot.
  MonitorLink.stepPlan.count = 0;
  for (int i = 0; i < targets.count; ++i) {
    if (VxoAddBreakSlot(targets.address[i], kSlotStep) < 0) break;
    MonitorLink.stepPlan.targets[MonitorLink.stepPlan.count++] = targets.address[i];
  }
  return Error();
}

uint32_t VxoPollStop(uint32_t* status) {
  uint32_t& current = MonitorLink.VxeStatus;
  *status = current;
  if (Error() != 0) return Error();
  // On FF the poll returns before reading, so a waiting stop byte stays for a later call.
  if (current == kLinkRunning && LinkStopRequestHook() == 0xFF) return 0;
  if (current != kLinkRunning && current != kLinkStepping && current != kLinkBreakRequested) return 0;
  if (VxeGetCheckCommonDriver() == 0) return 0;

  uint8_t stop = 0;
  uint32_t start = host::Tick();
  int result = VxeGetCharCommonDriver(&stop, static_cast<int>(kByteTimeoutMs));
  VxoLogByte(kLogReceive, kLogResponse, stop, result);
  if (result != 0) {
    Error() = static_cast<uint32_t>(result);
    VxoLogErrorGroup("VxoRcvAck()", 0, start, kByteTimeoutMs, host::Tick(), "VxoRcvAck() ", "VxoError", Error());
    return Error();
  }
  if (stop < kStopUnknownException) {
    // Nothing but a stop byte comes while the target runs: the monitor is out of step, and
    // the run can no longer be followed.
    Error() = kErrSequence;
    VxoLogErrorGroup("VxoPollStop()", kErrSequence, start, kByteTimeoutMs, host::Tick(), "VxoPollStop()", "data", stop);
    return Error();
  }

  // Both replies and the register reads follow without tests in between; because the error is
  // sticky, the one test after them catches a failure in that chain.
  VxoSndCommand(kCmdStopReply1);
  Ack();
  VxoSndCommand(kCmdStopReply2);
  Ack();
  VxoReadSystemRegs();
  VxoReadGeneralRegs();
  if (Error() != 0) return Error();
  // A stop at an address without a slot, when no break signal was sent, is reported as an
  // exception trap whatever the byte said. The lookup needs the PC just read.
  if (VxoFindBreakSlot(CachedRegister(kPcSlot), 0, kFindByAddress) < 0 && !MonitorLink.breakSent) {
    stop = kStopExceptionTrap;
  }
  VxoRestoreBreaks();
  switch (stop) {
    case kStopUnknownException: current = kLinkUnknownException; break;
    case kStopExceptionTrap: current = kLinkExceptionTrap; break;
    case kStopBreakSignal: current = kLinkBreakSignal; break;
    default:
      // The byte does not tell these stops apart; what the target was doing does: running gives a
      // breakpoint, stepping a finished step, and a requested break a forced one.
      current = current == kLinkRunning ? kLinkBreakpoint
              : current == kLinkStepping ? kLinkStepDone
                                           : kLinkForcedBreak;
      break;
  }
  *status = current;
  MonitorLink.breakSent = false;
  return Error();
}

uint32_t VxoRun(int mode) {
  if (Error() != 0) return Error();
  // Breaks go in first because this may move PC, which is sent next, and because a refused break
  // must keep the target from starting.
  if (const uint32_t inserted = VxoInsertBreaks(); inserted != 0) return inserted;
  VxoWriteGeneralRegs();
  VxoWriteSystemRegs();
  VxoSndCommand(kCmdPrepareRun);
  Ack();
  // The running program can change memory, so a line cached before the start would be stale
  // afterwards.
  VxoDropReadCache();
  VxoSndCommand(kCmdGo);
  if (Error() != 0) return Error();
  // The mode itself becomes the status, so run modes must have the values of the matching link
  // states. A plain run returns at once, and the caller follows it with VxoPollStop.
  MonitorLink.VxeStatus = static_cast<uint32_t>(mode);
  if (mode != kRunModeStep) return Error();

  uint32_t start = host::Tick();
  uint32_t status = 0;
  while ((MonitorLink.VxeStatus & kLinkRunStateMask) != 0) {
    if (VxoPollStop(&status) != 0) break;
    // Tested again before the clock, so a step that finished in this poll is not reported as hung.
    if ((MonitorLink.VxeStatus & kLinkRunStateMask) == 0) break;
    if (host::Tick() - start >= kStepTimeoutMs) {
      Error() = kErrCpuHung;
      VxoLogErrorGroup("VxoRun()", kErrCpuHung, start, kStepTimeoutMs, host::Tick(), "VxoRun()", "status  ",
                       MonitorLink.VxeStatus);
      break;
    }
    LinkIdleHook();
  }
  return Error();
}

// Sends nothing: a changed register stays in the cache until VxoRun writes it.
uint32_t VxoRegisterChanged(int /*registerNumber*/) { return Error(); }

// Counts past max, so three addresses with room for two store two and return 3; a null array gives
// the count alone. Slots without a saved original are left out.
int VxoPatchedAddresses(uint32_t* addresses, int max) {
  int count = 0;
  auto note = [&](uint32_t address) {
    if (addresses != nullptr && count < max) addresses[count] = address;
    ++count;
  };
  for (const BreakSlot& slot : MonitorLink.VxoBreakTable) {
    if (slot.patched && slot.hasOriginal) note(slot.address);
  }
  for (int i = 0; i < MonitorLink.strandedCount; ++i) note(MonitorLink.stranded[i].address);
  return count;
}
