#include "engine/output_file.h"

#include "engine/console_output.h"
#include "engine/host_services.h"
#include "engine/interpreter.h"
#include "host/codepage.h"

namespace engine {

namespace {

void WriteBytes(const char* bytes, uint16_t n) {
  if (SysWriteFile(Out.OutputFile, bytes, n) != n) {
    SysCloseFile(Out.OutputFile);
    Out.OutputFile = 0;
    CommandError(40);
  }
}

}  // namespace

void WriteOutputChar(int ch) {
  if (Out.OutputLeadPending) {
    // The second byte of a double-byte pair goes with its first.
    Out.OutputLeadPending = 0;
    char trail = static_cast<char>(ch);
    WriteBytes(&trail, 1);
    return;
  }
  if (ch == 8) {
    SysSeekFile(Out.OutputFile, -1, 1);
    return;
  }
  if (ch == '\n') {
    WriteBytes("\r\n", 2);
    return;
  }
  if (ch < ' ') return;
  char byte = static_cast<char>(ch);
  if (host::IsLeadByte(static_cast<uint8_t>(ch))) Out.OutputLeadPending = 1;
  WriteBytes(&byte, 1);
}

void CloseOutputFile() {
  if (!Out.OutputFile) return;
  SysWriteFile(Out.OutputFile, "\x1A", 1);
  SysCloseFile(Out.OutputFile);
  Out.OutputFile = 0;
  Out.OutputLeadPending = 0;
}

void CloseCommandFile() {
  if (Out.CommandFile) SysCloseFile(Out.CommandFile);
  Out.CommandFile = 0;
  Out.InitMacroRunning = 0;
}

}  // namespace engine
