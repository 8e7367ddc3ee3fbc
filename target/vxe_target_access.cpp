// The target-access calls that touch the target: breakpoints, stop polling, registers,
// memory, fills, I/O space, run, step and break.
#include <algorithm>
#include <cstring>

#include "target/little_endian.h"
#include "target/link_log.h"
#include "target/monitor_link_state.h"
#include "target/monitor_session.h"
#include "target/monitor_wire.h"
#include "target/step_planner.h"
#include "target/vxe_guard.h"
#include "target/vxe_interface.h"

namespace {

uint32_t& Error() { return MonitorLink.VxoError; }
uint32_t& Status() { return MonitorLink.VxeStatus; }

// Padding as wide as "VxeWriteMemory()" (16), "VxeReadMemory()" (15) and "VxeInIo()" (9), so that
// the follow-up log lines align under the call name.
constexpr const char* kBlank15 = "               ";
constexpr const char* kBlank16 = "                ";
constexpr const char* kBlank9 = "         ";

// Register buffer order of VxeReadAllReg: r0-r31, PC, then these system registers.
constexpr int kAllRegSystemOrder[] = {0, 1, 2, 3, 4, 5, 6, 7, 16, 17, 31};

// Callers must test this before they index the register cache.
bool ValidRegisterIndex(int index) { return index >= 0 && index < kRegisterSlots; }

bool UserSlotAt(uint32_t address) { return VxoFindBreakSlot(address, kSlotUser, kFindByBoth) >= 0; }

// Kinds other than 2 and 4 fall back to byte access, 0 and 8 among them.
int MemoryUnit(uint16_t kind) { return kind == 2 || kind == 4 ? kind : 1; }

// Runs the target in step mode over the instruction at PC, then takes the step slots out.
uint32_t StepOnce() {
  // The step slots come out even when the run fails, so none is left in the table for a later run.
  // An error raised after VxoRun returned 0 is still picked up from the link.
  VxoPlanStep();
  const uint32_t result = VxoRun(kRunModeStep);
  VxoDropStepSlots();
  return result != 0 ? result : Error();
}

}  // namespace

uint32_t VxeSetBreakpoint(VxeHandle, const VxeAddress* request) {
  VxoLogCall(kLogBegin, "VxeSetBreakpoint()", "address", request->address);
  VxoLogCall(kLogInfo, "Breakpoint kind   ", "kind = ", request->kind);
  if (VxeRefused("VxeSetBreakpoint()")) return VxeRefusalCode();
  // Zero here, since VxeRefused lets only a link without error through; the branches below replace
  // it on failure.
  uint32_t result = Error();
  if (request->kind == kVxeHardwareBreakKind) {
    // Setting the same hardware breakpoint again succeeds and reuses its slot, whereas a second
    // user breakpoint at one address is an error. The link records a single hardware address, so
    // the latest request replaces the one before.
    if (VxoFindBreakSlot(request->address, kSlotHardware, kFindByBoth) < 0 &&
        VxoAddBreakSlot(request->address, kSlotHardware) < 0) {
      result = kErrSetBreakpoint;
    } else {
      MonitorLink.hardwareBreakAddress = request->address;
      MonitorLink.hardwareBreakKind = kSlotHardware;
    }
  } else if (UserSlotAt(request->address)) {
    result = kErrSetBreakpoint;
  } else if (const int slot = VxoAddBreakSlot(request->address, kSlotUser); slot < 0) {
    result = kErrSetBreakpoint;
  } else if ((Status() & kLinkRunStateMask) == 0 && MonitorLink.initDone) {
    // A break that memory does not take would never stop the target.
    result = VxoTryUserBreak(slot);
    // The slot must go again when the trial fails, or the table would list a breakpoint that the
    // caller was told could not be set.
    if (result != 0) VxoRemoveBreakSlot(request->address, kSlotUser);
  }
  VxoLogCall(kLogEnd, "VxeSetBreakpoint()", "vxoerr ", result);
  return result;
}

uint32_t VxeRemoveBreakPoint(VxeHandle, const VxeAddress* request) {
  VxoLogCall(kLogBegin, "VxeRemoveBreakPoint()", "address", request->address);
  VxoLogCall(kLogInfo, "Breakpoint kind      ", "kind = ", request->kind);
  // Only the table changes, so a failed link does not keep a breakpoint that the debugger
  // has given up: a break still in memory goes back at the next connect.
  if ((Status() & kLinkRunStateMask) != 0 && VxeRefused("VxeRemoveBreakPoint()")) return VxeRefusalCode();
  if (request->kind == kVxeHardwareBreakKind) {
    VxoRemoveBreakSlot(request->address, kSlotHardware);
    MonitorLink.hardwareBreakAddress = 0;
    MonitorLink.hardwareBreakKind = 0;
  } else if (UserSlotAt(request->address)) {
    VxoRemoveBreakSlot(request->address, kSlotUser);
  }
  VxoLogCall(kLogEnd, "VxeRemoveBreakPoint()", "vxoerr ", Error());
  // This is the link's state, not the outcome of the removal: with a failed link the slot has gone
  // from the table and the result is still non-zero.
  return Error();
}

uint32_t VxeInfo(VxeHandle, uint16_t* state) {
  VxoLogCall(kLogBegin, "VxeInfo()", "status", *state);
  uint32_t polled = 0;
  // Polling has to come before Status() is read, because the answer is taken from the link status
  // rather than from the polled value: 8 when any of its low four bits is set, else 0. The caller
  // must have initialised *state, which the first log line reads.
  VxoPollStop(&polled);
  VxoLogCall(kLogInfo, "VxeInfo()", "status", polled);
  *state = (Status() & 0xF) != 0 ? 8 : 0;
  VxoLogCall(kLogEnd, "VxeInfo()", "status", *state);
  return Error();
}

uint32_t VxeGetBreakStatus(VxeHandle, uint32_t* status) {
  VxoLogCall(kLogBegin, "VxeGetBreakStatus()", "status", *status);
  uint32_t polled = 0;
  VxoPollStop(&polled);
  VxoLogCall(kLogInfo, "VxeGetBreakStatus()", "status", polled);
  uint32_t reported = Status();
  // A stop seen as a finished step or a break signal is reported as a breakpoint when a user slot
  // stands at the PC. Only the reported value changes; the link status keeps the original reason.
  if ((reported == kLinkStepDone || reported == kLinkBreakSignal) && UserSlotAt(CachedRegister(kPcSlot))) {
    reported = kLinkBreakpoint;
  }
  *status = reported;
  VxoLogCall(kLogEnd, "VxeGetBreakStatus()", "status", reported);
  return Error();
}

uint32_t VxeReadAllReg(VxeHandle, uint32_t* registers) {
  VxoLogCall(kLogBegin, "VxeReadAllReg()", "vxoerr", Error());
  if (VxeRefused("VxeReadAllReg()")) return VxeRefusalCode();
  // The general registers and PC fill entries 0 to 32, and the eleven system registers follow in
  // entries 33 to 43. The caller's array therefore needs kVxeRegisterCount (44) entries.
  for (int i = 0; i <= kPcSlot; ++i) registers[i] = CachedRegister(i);
  int at = kPcSlot + 1;
  for (int n : kAllRegSystemOrder) registers[at++] = CachedRegister(kSystemSlot + n);
  VxoLogCall(kLogEnd, "VxeReadAllReg()", "vxoerr", Error());
  return Error();
}

uint32_t VxeWriteAllReg(VxeHandle, const uint32_t* registers) {
  VxoLogCall(kLogBegin, "VxeWriteAllReg()", "vxoerr", Error());
  if (VxeRefused("VxeWriteAllReg()")) return VxeRefusalCode();
  // Expects the layout VxeReadAllReg produces, so a buffer read there can be written back
  // unchanged. The values go into the register cache; no memory or run call is made here.
  for (int i = 0; i <= kPcSlot; ++i) CachedRegister(i) = registers[i];
  int at = kPcSlot + 1;
  for (int n : kAllRegSystemOrder) CachedRegister(kSystemSlot + n) = registers[at++];
  VxoLogCall(kLogEnd, "VxeWriteAllReg()", "vxoerr", Error());
  return Error();
}

namespace {

// An index out of range is not an error: it reads as 0. On refusal *value is left untouched, so
// callers must look at the result first.
uint32_t GetRegister(const char* name, int index, uint32_t* value) {
  VxoLogCall(kLogBegin, name, "regn  ", static_cast<uint32_t>(index));
  if (VxeRefused(name)) return VxeRefusalCode();
  *value = ValidRegisterIndex(index) ? CachedRegister(index) : 0;
  VxoLogCall(kLogInfo, name, "regv  ", *value);
  VxoLogCall(kLogEnd, name, "vxoerr", Error());
  return Error();
}

uint32_t SetRegister(const char* name, int index, uint32_t value) {
  VxoLogCall(kLogBegin, name, "regn  ", static_cast<uint32_t>(index));
  if (VxeRefused(name)) return VxeRefusalCode();
  VxoLogCall(kLogInfo, name, "regv  ", value);
  // An index out of range is skipped without an error, which keeps the write inside the cache.
  if (ValidRegisterIndex(index)) {
    CachedRegister(index) = value;
    // System registers are announced by their own number with bit 7 set: index kSystemSlot + 5 is
    // passed as 0x85, while a lower index is passed as it is.
    VxoRegisterChanged(index < kSystemSlot ? index : ((index - kSystemSlot) | 0x80));
  }
  VxoLogCall(kLogEnd, name, "vxoerr", Error());
  return Error();
}

}  // namespace

uint32_t VxeGetReg(VxeHandle, int index, uint32_t* value) { return GetRegister("VxeGetReg()", index, value); }
uint32_t VxeSetReg(VxeHandle, int index, uint32_t value) { return SetRegister("VxeSetReg()", index, value); }

uint32_t VxeGetReg64(VxeHandle, int index, uint64_t* value) {
  // Starts at 0 because GetRegister does not write it on refusal. The upper half comes from the
  // second word of the cache entry, so the value means something only when the result is 0.
  uint32_t low = 0;
  uint32_t result = GetRegister("VxeGetReg64()", index, &low);
  *value = ValidRegisterIndex(index) ? static_cast<uint64_t>(MonitorLink.VxoRegCache[index][1]) << 32 | low : low;
  return result;
}

uint32_t VxeSetReg64(VxeHandle, int index, uint64_t value) {
  return SetRegister("VxeSetReg64()", index, static_cast<uint32_t>(value));
}

uint32_t VxeReadMemory(VxeHandle, const VxeAddress* request, uint32_t* length, void* buffer) {
  VxoLogCall(kLogBegin, "VxeReadMemory()", "address", request->address);
  VxoLogCall(kLogInfo, kBlank15, "kind   ", request->kind);
  VxoLogCall(kLogInfo, kBlank15, "len    ", *length);
  if (VxeRefused("VxeReadMemory()")) {
    *length = 0;
    return VxeRefusalCode();
  }
  uint8_t* out = static_cast<uint8_t*>(buffer);
  int unit = MemoryUnit(request->kind);
  // A length of exactly one unit is done as one access of that width: kind 4 with length 4 is a
  // single word read, kind 4 with length 8 goes to the block transfer. Kind 0 with length 1 also
  // goes there, because the length must equal the kind as given.
  if (*length == request->kind && *length == static_cast<uint32_t>(unit)) {
    uint32_t value = 0;
    VxoReadMemoryAny(request->address, &value, unit);
    // The caller's buffer is written only after a good read; the value is laid out low byte first
    // whatever the host's byte order.
    if (Error() == 0) StoreLittleEndian(out, value, unit);
  } else {
    VxoRcvBlock(request->address, out, *length, request->kind);
  }
  // The length doubles as the count of valid bytes, so a failure part way through a block reports
  // none.
  if (Error() != 0) *length = 0;
  VxoLogCall(kLogEnd, "VxeReadMemory()", "vxoerr ", Error());
  return Error();
}

uint32_t VxeWriteMemory(VxeHandle, const VxeAddress* request, uint32_t* length, const void* data) {
  VxoLogCall(kLogBegin, "VxeWriteMemory()", "address", request->address);
  VxoLogCall(kLogInfo, kBlank16, "kind   ", request->kind);
  VxoLogCall(kLogInfo, kBlank16, "len    ", *length);
  if (VxeRefused("VxeWriteMemory()")) {
    *length = 0;
    return VxeRefusalCode();
  }
  const uint8_t* in = static_cast<const uint8_t*>(data);
  int unit = MemoryUnit(request->kind);
  // The read cache is dropped on both sides of the write, so that neither a copy held before it
  // nor one fetched while it ran can serve old bytes to a later read.
  VxoDropReadCacheIfTouched(request->address, *length);
  if (*length == request->kind && *length == static_cast<uint32_t>(unit)) {
    VxoWriteMemoryAny(request->address, LoadLittleEndian(in, unit), unit);
  } else {
    VxoSndBlock(request->address, in, *length, request->kind);
  }
  VxoDropReadCacheIfTouched(request->address, *length);
  if (Error() != 0) *length = 0;
  VxoLogCall(kLogEnd, "VxeWriteMemory()", "vxoerr ", Error());
  return Error();
}

uint32_t VxeFillMemory(VxeHandle, const VxeAddress* request, uint32_t length, int patternLength,
                       const void* pattern) {
  VxoLogCall(kLogBegin, "VxeFillMemory()", "address", request->address);
  VxoLogCall(kLogInfo, kBlank15, "kind   ", request->kind);
  VxoLogCall(kLogInfo, kBlank15, "len    ", length);
  VxoLogCall(kLogInfo, kBlank15, "count  ", static_cast<uint32_t>(patternLength));
  if (VxeRefused("VxeFillMemory()")) return VxeRefusalCode();
  int unit = MemoryUnit(request->kind);
  // A pattern longer than the unit is cut and a shorter one is extended with zero bytes, not
  // repeated: the single byte 0x12 with unit 4 fills with 0x00000012. A null pattern gives no
  // bytes to load.
  int bytes = pattern != nullptr ? std::clamp(patternLength, 0, unit) : 0;
  uint32_t value = LoadLittleEndian(static_cast<const uint8_t*>(pattern), bytes);
  VxoDropReadCacheIfTouched(request->address, length);
  VxoFillMemory(request->address, value, length, unit);
  VxoDropReadCacheIfTouched(request->address, length);
  VxoLogCall(kLogEnd, "VxeFillMemory()", "vxoerr ", Error());
  return Error();
}

namespace {

// One pass over an I/O range; an 8-byte unit is two 4-byte accesses. The last access of a
// length that is not a whole number of units moves only the bytes the caller gave.
template <typename Access>
uint32_t IoRange(const char* name, VxeAddress* request, uint32_t* length, Access access) {
  VxoLogCall(kLogBegin, name, "address", request->address);
  VxoLogCall(kLogInfo, kBlank9, "kind   ", request->kind);
  VxoLogCall(kLogInfo, kBlank9, "len    ", *length);
  if (VxeRefused(name)) {
    *length = 0;
    return VxeRefusalCode();
  }
  uint32_t kind = request->kind == 2 || request->kind == 4 || request->kind == 8 ? request->kind : 1;
  int unit = kind == 8 ? 4 : static_cast<int>(kind);
  uint32_t done = 0;
  // With kind 8, address 0x100 and length 10, the first pass makes 4-byte accesses at 0x100 and
  // 0x104. The second makes one at 0x108 for the remaining 2 bytes and skips 0x10C, since offset
  // 12 is past the length.
  while (Error() == 0 && done < *length) {
    // The error is tested between the halves too, so the second half of an 8-byte unit is not
    // attempted once the first has failed.
    for (uint32_t part = 0; part < kind && Error() == 0 && done + part < *length; part += static_cast<uint32_t>(unit)) {
      uint32_t bytes = std::min<uint32_t>(static_cast<uint32_t>(unit), *length - done - part);
      access(request->address + part, done + part, unit, bytes);
    }
    // The caller's own request is advanced by whole units, so after the example above it holds
    // 0x110, not 0x10A. A caller that needs the start address again must keep a copy.
    request->address += kind;
    done += kind;
  }
  if (Error() != 0) *length = 0;
  VxoLogCall(kLogEnd, name, "vxoerr ", Error());
  return Error();
}

}  // namespace

uint32_t VxeInIo(VxeHandle, VxeAddress* request, uint32_t* length, void* buffer) {
  uint8_t* out = static_cast<uint8_t*>(buffer);
  return IoRange("VxeInIo()", request, length, [out](uint32_t address, uint32_t offset, int unit, uint32_t bytes) {
    // The access fills a whole unit, so it goes through a local buffer and only the bytes asked
    // for are copied; a short tail cannot overrun the caller's buffer.
    uint8_t value[4] = {};
    VxoInIo(address, value, unit);
    std::memcpy(out + offset, value, bytes);
  });
}

uint32_t VxeOutIo(VxeHandle, VxeAddress* request, uint32_t* length, const void* data) {
  const uint8_t* in = static_cast<const uint8_t*>(data);
  return IoRange("VxeOutIo()", request, length, [in](uint32_t address, uint32_t offset, int unit, uint32_t bytes) {
    // The access is still a full unit wide for a short tail: kind 4 with length 6 ends with two
    // data bytes followed by two zero bytes.
    uint8_t value[4] = {};
    std::memcpy(value, in + offset, bytes);
    VxoOutIo(address, value, unit);
  });
}

uint32_t VxeRun(VxeHandle) {
  VxoLogCall(kLogBegin, "VxeRun()", "address", CachedRegister(kPcSlot));
  if (VxeRefused("VxeRun()")) return VxeRefusalCode();
  uint32_t pc = CachedRegister(kPcSlot);
  uint32_t result = 0;
  if (!UserSlotAt(pc)) {
    result = VxoRun(kRunModeRun);
  } else {
    // Step off the breakpoint at PC first, then put it back and run on.
    VxoRemoveBreakSlot(pc, kSlotUser);
    result = StepOnce();
    // Put back before the result is looked at, so a failed step does not lose the user's
    // breakpoint.
    VxoAddBreakSlot(pc, kSlotUser);
    // PC is read again because the step has moved it. If it now stands on the hardware breakpoint,
    // the call ends there as a stop instead of running on past it.
    bool atHardwareBreak = MonitorLink.hardwareBreakKind != 0 &&
                           MonitorLink.hardwareBreakAddress == CachedRegister(kPcSlot);
    if (result == 0 && Error() == 0 && !atHardwareBreak) result = VxoRun(kRunModeRun);
  }
  if (result == 0) result = Error();
  VxoLogCall(kLogEnd, "VxeRun()", "vxoerr ", result);
  return result;
}

uint32_t VxeStep(VxeHandle) {
  VxoLogCall(kLogBegin, "VxeStep()", "address", CachedRegister(kPcSlot));
  if (VxeRefused("VxeStep()")) return VxeRefusalCode();
  uint32_t pc = CachedRegister(kPcSlot);
  uint32_t first = 0;
  uint32_t result = 0;
  // The instruction decides how the step is made, so it is read with the cache off and comes from
  // target memory. The cache goes on again before the error is examined, which covers a failed
  // read as well.
  MonitorLink.VxoReadCache.enabled = false;
  VxoReadMemoryAny(pc, &first, 2);
  MonitorLink.VxoReadCache.enabled = true;
  // Only the top six bits are compared, so 0x6800 to 0x6BFF all match. The target is not started
  // for these: PC moves on by 2, the change is announced, and the status is set as if a step had
  // finished.
  if (Error() == 0 && (first & 0xFC00) == 0x6800) {
    // A halt never comes back by itself: step over it.
    CachedRegister(kPcSlot) = pc + 2;
    VxoRegisterChanged(kPcSlot);
    // Without this status a caller polling for the end of the step would not see that it is done.
    Status() = kLinkStepDone;
  } else if (Error() == 0) {
    // The user slot is lifted for the step and restored only if there was one. After a failed read
    // neither branch runs, the table stays as it was and the link error is returned.
    bool userSlot = UserSlotAt(pc);
    if (userSlot) VxoRemoveBreakSlot(pc, kSlotUser);
    result = StepOnce();
    if (userSlot) VxoAddBreakSlot(pc, kSlotUser);
  }
  if (result == 0) result = Error();
  VxoLogCall(kLogEnd, "VxeStep()", "vxoerr ", result);
  return result;
}

uint32_t VxeBreak(VxeHandle) {
  VxoLogCall(kLogBegin, "VxeBreak()", "status", Status());
  // No VxeRefused here: this call is for a running target, which that guard would turn away. The
  // poll first picks up a stop that has already happened, so a break is sent only if the target is
  // still busy afterwards.
  if ((Status() & kLinkRunStateMask) != 0) {
    uint32_t polled = 0;
    VxoPollStop(&polled);
    if ((Status() & kLinkRunStateMask) != 0) VxoSendBreak();
  }
  // Only a stop by break signal is renamed as forced; one that ended for another reason keeps its
  // status. VxeGetBreakStatus then leaves the forced break alone, even with a user breakpoint at
  // PC.
  if (Status() == kLinkBreakSignal) Status() = kLinkForcedBreak;
  VxoLogCall(kLogEnd, "VxeBreak()", "vxoerr", Error());
  return Error();
}
