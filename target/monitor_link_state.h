#pragma once
// MonitorLinkState: everything the monitor link keeps, in one place so tests can see and
// reset it. The log, wire, session and interface files each own their part.
#include <cstdint>

#include "target/link_log.h"

// The 16-byte line of target memory that the wire layer keeps for small reads.
struct VxoReadCacheLine {
  bool enabled = false;
  bool valid = false;
  uint32_t low = 0;   // a multiple of 16
  uint32_t high = 0;  // low + 15
  uint8_t bytes[16] = {};
};

// Kinds of a break slot.
enum BreakSlotKind : uint32_t { kSlotFree = 0, kSlotUser = 1, kSlotStep = 2, kSlotHardware = 4 };

struct BreakSlot {
  uint32_t kind = kSlotFree;
  uint32_t address = 0;
  uint32_t saved = 0;        // the halfword that the patch replaced
  bool hasOriginal = false;  // saved holds a real instruction (never a break halfword)
  bool patched = false;      // the break halfword is in target memory now
};

// A patch whose slot was freed while the break halfword was still in target memory;
// the next connect writes the original back.
struct StrandedPatch {
  uint32_t address = 0;
  uint32_t saved = 0;
};

struct StepPlan {
  uint32_t instruction = 0;  // the word read at PC
  int count = 0;             // step breaks set by the last plan (1 or 2)
  uint32_t targets[2] = {};
};

constexpr int kBreakSlotCount = 32;
constexpr int kStrandedPatchLimit = 64;
constexpr int kRegisterSlots = 65;  // r0-r31, PC, sr0-sr31
constexpr int kPcSlot = 32;
constexpr int kSystemSlot = 33;     // slot of sr0
constexpr int kRomIdSize = 128;

struct MonitorLinkState {
  LinkLogState log;

  // Wire layer.
  uint32_t VxoError = 0;  // sticky error word: 0 healthy, else a VxeErrorCode
  int comDev = 1;         // channel kind
  int comParameter = 96;  // channel parameter (serial: units of 100 baud)
  uint32_t expectedBoardKind = 0x08310000;
  uint32_t boardKind = 0;
  uint32_t romIdAddress = 0;
  uint8_t romIdBlock[kRomIdSize] = {};
  char VxoRomIdText[kRomIdSize] = {};
  bool breakSent = false;
  uint32_t VxeStatus = 0;
  VxoReadCacheLine VxoReadCache;

  // Session.
  uint32_t VxoRegCache[kRegisterSlots][2] = {};  // value and a second word that stays 0
  BreakSlot VxoBreakTable[kBreakSlotCount];
  uint32_t hardwareBreakAddress = 0;
  uint32_t hardwareBreakKind = 0;  // 4 while one is set
  StrandedPatch stranded[kStrandedPatchLimit];
  int strandedCount = 0;
  StepPlan stepPlan;
  bool initDone = false;
  // Bytes and break signals sent so far, and that count when the last full connect ended:
  // while the two agree, nothing has reached the monitor since it was checked.
  uint32_t sentCount = 0;
  uint32_t sentAtFullConnect = 0;
  bool fullConnectValid = false;

  // Target-access interface.
  bool open = false;
  bool japanese = false;
  char productName[64] = {};
  char versionText[64] = {};
};

extern MonitorLinkState MonitorLink;

// Back to the state after load (closes the log file when one is open).
void ResetMonitorLinkState();
