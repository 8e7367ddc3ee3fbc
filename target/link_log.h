#pragma once
// The monitor link's logs: "VxoMon.log", a time-stamped trace of the bytes on the link and
// of the target-access calls, and "VxoMon.err", one group of lines per failed transfer.
#include <cstdint>
#include <string>

// Byte directions and kinds of the trace.
enum LinkByteDirection : int { kLogSend = 1, kLogReceive = 2 };
enum LinkByteKind : int { kLogCommand = 1, kLogData = 2, kLogResponse = 3 };
enum LinkCallTag : int { kLogBegin = 0, kLogEnd = 1, kLogInfo = 2 };

struct LinkLogState {
  int logSwitch = 0;       // 1: trace bytes and calls into "VxoMon.log"
  int errorLogSwitch = 0;  // 1: append failure groups to "VxoMon.err"
  intptr_t logFile = -1;   // the open "VxoMon.log", -1 when closed
  std::string pending;     // trace text not yet written to the file
  int lastDirection = 0;   // of the last logged byte
  int lastKind = 0;
  int lineCount = 0;       // bytes on the current trace line
  char callName[64] = {};  // the running target-access call's name and a colon
};

extern const char* const kLinkLogFileName;    // "VxoMon.log"
extern const char* const kLinkErrorFileName;  // "VxoMon.err"

void VxoOpenLog(int comDev, int parameter, const char* productName, const char* versionText);
void VxoLogByte(int direction, int kind, uint8_t byte, int errorCode);
void VxoLogCall(int tag, const char* name, const char* field, uint32_t value);
void VxoLogError(int tag, const char* name, const char* field, uint32_t value);
void VxoDeleteErrorLog();
void VxoCloseLog();

// A failed transfer's group of five lines in the error log.
void VxoLogErrorGroup(const char* beginLabel, uint32_t beginValue, uint32_t startTick,
                      uint32_t timeoutMs, uint32_t endTick, const char* endLabel,
                      const char* endField, uint32_t endValue);
