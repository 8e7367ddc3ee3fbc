/*
 * Builds time-stamped trace text in memory and writes it to one file in batches, while failure
 * records go to a second file that is opened and closed for each line. Both share the state in
 * MonitorLink.log. An open trace handle is what turns tracing on, so VxoOpenLog must succeed with
 * the log switch set before VxoLogByte or VxoLogCall add text. Pending text reaches the disk at 64
 * KiB, at a failed byte, at the end of a call, before an error record or on closing.
 */
#include "target/link_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "host/clock.h"
#include "host/files.h"
#include "target/monitor_link_state.h"

const char* const kLinkLogFileName = "VxoMon.log";
const char* const kLinkErrorFileName = "VxoMon.err";

namespace {

constexpr int kBytesPerTraceLine = 25;
constexpr size_t kFlushThreshold = 64 * 1024;

LinkLogState& Log() { return MonitorLink.log; }

void Append(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
// vsnprintf returns the full length even when it cut the text, so the append is limited to the 511
// characters that fit; a negative result adds nothing.
void Append(std::string& out, const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  int length = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (length < 0) return;
  out.append(text, static_cast<size_t>(length) < sizeof text ? static_cast<size_t>(length) : sizeof text - 1);
}

void AppendTimePrefix(std::string& out) {
  host::LocalTime t = host::Now();
  Append(out, "\n%02u:%02u:%02u.%03u: ", unsigned(t.hour), unsigned(t.minute), unsigned(t.second),
         unsigned(t.millisecond));
}

// Each text is seven characters wide, so the names after them line up.
const char* TagText(int tag) {
  switch (tag) {
    case kLogBegin: return "BEGIN {";
    case kLogEnd: return "} END  ";
    default: return "  INFO ";
  }
}

void AppendCallLine(std::string& out, int tag, const char* name, const char* field, uint32_t value) {
  AppendTimePrefix(out);
  Append(out, "%s %s %s - %08X", TagText(tag), name ? name : "", field ? field : "", value);
}

void FlushLog(bool always) {
  LinkLogState& log = Log();
  if (log.logFile < 0 || log.pending.empty()) return;
  if (!always && log.pending.size() < kFlushThreshold) return;
  host::WriteFile(log.logFile, log.pending.data(), log.pending.size());
  log.pending.clear();
}

}  // namespace

void VxoOpenLog(int comDev, int parameter, const char* productName, const char* versionText) {
  LinkLogState& log = Log();
  host::LocalTime t = host::Now();
  intptr_t file = host::CreateFile(kLinkLogFileName);
  // The old file is given up only once the new one exists, so a failed creation leaves the current
  // log running.
  if (file < 0) return;
  if (log.logFile >= 0) host::CloseFile(log.logFile);
  log.logFile = file;
  log.pending.clear();
  std::string& out = log.pending;
  Append(out, "# %s  Ver %s\n# Logging file\n#\n", productName ? productName : "", versionText ? versionText : "");
  Append(out, "#   DATE: %04u/%02u/%02u", unsigned(t.year), unsigned(t.month), unsigned(t.day));
  Append(out, "  TIME: %02u:%02u:%02u.%03u\n", unsigned(t.hour), unsigned(t.minute), unsigned(t.second),
         unsigned(t.millisecond));
  if (comDev >= 1 && comDev <= 8) {
    // A parameter of 96 prints as 9600.
    Append(out, "#   PORT: COM%d - %d\n", comDev, parameter * 100);
  } else {
    Append(out, "#   PORT: BUS    \n");
  }
  Append(out, "#\n");
  // With the switch off the file still gets its heading and this note; the handle then goes back
  // to -1, so VxoLogByte and VxoLogCall add no text.
  if (log.logSwitch == 0) {
    Append(out, "\n# Don't Logging\n");
    FlushLog(true);
    host::CloseFile(log.logFile);
    log.logFile = -1;
  }
  // No direction or kind is 0, so the first byte logged starts a line with its own heading.
  log.lastDirection = 0;
  log.lastKind = 0;
  log.lineCount = 0;
}

void VxoLogByte(int direction, int kind, uint8_t byte, int errorCode) {
  LinkLogState& log = Log();
  if (log.logFile < 0) return;
  bool ok = errorCode == 0;
  std::string& out = log.pending;
  if (ok && direction == log.lastDirection && kind == log.lastKind) {
    Append(out, "%02X ", byte);
    // The heading line starts its count at 1 for its own first byte, so both sorts of line break
    // after 25 bytes. The ten blanks put continued bytes under the first byte of the heading line.
    if (++log.lineCount >= kBytesPerTraceLine) {
      host::LocalTime t = host::Now();
      Append(out, "\n%02u:%02u:%02u.%03u:          ", unsigned(t.hour), unsigned(t.minute),
             unsigned(t.second), unsigned(t.millisecond));
      log.lineCount = 0;
    }
  } else {
    AppendTimePrefix(out);
    log.lastDirection = direction;
    log.lastKind = kind;
    log.lineCount = 1;
    char kindLetter = kind == kLogCommand ? 'C' : kind == kLogData ? 'D' : 'R';
    Append(out, "%s(%c-%c) %02X ", direction == kLogSend ? "SND" : "RCV", ok ? 'T' : 'F', kindLetter, byte);
  }
  // A failed byte goes to the file at once: the trace of a failure is never left in memory.
  FlushLog(!ok);
}

void VxoLogCall(int tag, const char* name, const char* field, uint32_t value) {
  LinkLogState& log = Log();
  // The name is kept even with no trace open, because VxoLogErrorGroup labels a failure with it.
  if (tag == kLogBegin) std::snprintf(log.callName, sizeof log.callName, "%s:", name ? name : "");
  if (log.logFile < 0) return;
  AppendCallLine(log.pending, tag, name, field, value);
  // The trace is written through at the end of every call, so that a session that ends
  // without closing the log (a failed start-up, a crash) leaves it complete.
  FlushLog(tag == kLogEnd);
}

void VxoLogError(int tag, const char* name, const char* field, uint32_t value) {
  // The trace goes to disk first, even when the error log is switched off.
  FlushLog(true);
  if (Log().errorLogSwitch == 0) return;
  intptr_t file = host::OpenFile(kLinkErrorFileName, host::OpenMode::Write);
  if (file < 0) file = host::CreateFile(kLinkErrorFileName);
  if (file < 0) return;
  // Positions at the end of the file, so that earlier records are kept.
  host::SeekFile(file, 0, 2);
  std::string line;
  AppendCallLine(line, tag, name, field, value);
  host::WriteFile(file, line.data(), line.size());
  host::CloseFile(file);
}

void VxoLogErrorGroup(const char* beginLabel, uint32_t beginValue, uint32_t startTick,
                      uint32_t timeoutMs, uint32_t endTick, const char* endLabel,
                      const char* endField, uint32_t endValue) {
  if (Log().errorLogSwitch == 0) return;
  VxoLogError(kLogBegin, Log().callName, beginLabel, beginValue);
  VxoLogError(kLogInfo, "B_TIME  ", "", startTick);
  VxoLogError(kLogInfo, "D_TIME  ", "", timeoutMs);
  VxoLogError(kLogInfo, "E_TIME  ", "", endTick);
  VxoLogError(kLogEnd, endLabel, endField, endValue);
}

void VxoDeleteErrorLog() { host::DeleteFile(kLinkErrorFileName); }

void VxoCloseLog() {
  LinkLogState& log = Log();
  if (log.logFile < 0) return;
  log.pending += "\n\n# End of Logging\n";
  FlushLog(true);
  host::CloseFile(log.logFile);
  log.logFile = -1;
}
