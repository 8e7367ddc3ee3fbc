#include "engine/output_file.h"

#include <cstring>

#include "engine/console_output.h"
#include "engine/engine_hooks.h"
#include "engine/host_services.h"
#include "engine/interpreter.h"
#include "engine/macro_table.h"
#include "engine/standins.h"
#include "host/codepage.h"
#include "host/messages.h"
#include "program/source_files.h"

using enum host::MessageId;

namespace engine {

OutputFileBuffer OutBuffer;

namespace {

// Writes what the buffer holds; false when the file took less.
bool WritePending() {
  const uint16_t n = OutBuffer.Count;
  OutBuffer.Count = 0;
  return n == 0 || SysWriteFile(Out.OutputFile, OutBuffer.Bytes, n) == n;
}

[[noreturn]] void OutputFileFull() {
  SysCloseFile(Out.OutputFile);
  Out.OutputFile = 0;
  Out.OutputLeadPending = 0;
  CommandError(kMsgDiskFull);
}

void WriteBytes(const char* bytes, uint16_t n) {
  if (OutBuffer.Count + n > sizeof OutBuffer.Bytes && !WritePending()) OutputFileFull();
  std::memcpy(OutBuffer.Bytes + OutBuffer.Count, bytes, n);
  OutBuffer.Count = static_cast<uint16_t>(OutBuffer.Count + n);
}

// The file name after the command word: blanks skipped, the name ends at the line's end.
void TakeFileName(const char* text, char* out, size_t size) {
  while (text && (*text == ' ' || *text == '\t')) ++text;
  char name[kLineSize];
  size_t n = text ? strnlen(text, sizeof name - 1) : 0;
  if (n) std::memcpy(name, text, n);
  while (n > 0 && (name[n - 1] == ' ' || name[n - 1] == '\t')) --n;
  name[n] = 0;
  size_t copied = n < size ? n : size - 1;
  std::memcpy(out, name, copied);
  out[copied] = 0;
  if (copied) program::QualifyFileName(out, size);
}

}  // namespace

void WriteOutputChar(int ch) {
  if (!Out.OutputFile) return;
  if (Out.OutputLeadPending) {
    // The second byte of a double-byte pair goes with its first.
    Out.OutputLeadPending = 0;
    char trail = static_cast<char>(ch);
    WriteBytes(&trail, 1);
    return;
  }
  if (ch == 8) {
    if (OutBuffer.Count > 0) --OutBuffer.Count;
    else SysSeekFile(Out.OutputFile, -1, 1);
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

void FlushOutputFile() {
  if (Out.OutputFile && !WritePending()) OutputFileFull();
}

void FlushOutputFileQuietly() {
  if (Out.OutputFile) WritePending();
  OutBuffer.Count = 0;
}

void CloseOutputFile() {
  if (!Out.OutputFile) {
    OutBuffer.Count = 0;
    return;
  }
  const bool written = WritePending();
  SysWriteFile(Out.OutputFile, "\x1A", 1);
  SysCloseFile(Out.OutputFile);
  Out.OutputFile = 0;
  Out.OutputLeadPending = 0;
  // The close may come from an error on its way out: the lost bytes are reported, not raised.
  if (!written) ReportError(kMsgDiskFull);
}

void CloseCommandFile() {
  if (Out.CommandFile) SysCloseFile(Out.CommandFile);
  Out.CommandFile = 0;
  Out.InitMacroRunning = 0;
}

void OpenOutputFile(const char* name, bool append) {
  CloseOutputFile();
  intptr_t handle = -1;
  if (append) {
    handle = SysOpenFile(name, 2);
    if (handle > 0) {
      // Continue over the Ctrl-Z that closed the file, and after any other last byte.
      long size = SysSeekFile(handle, 0, 2);
      if (size > 0) {
        uint8_t last = 0;
        SysSeekFile(handle, size - 1, 0);
        if (SysReadFile(handle, &last, 1) == 1 && last == 0x1A) SysSeekFile(handle, size - 1, 0);
        else SysSeekFile(handle, 0, 2);
      }
    }
  }
  if (handle <= 0) handle = SysCreateFile(name);
  if (handle <= 0) CommandError(kMsgCannotCreate);
  Out.OutputFile = handle;
  Out.OutputLeadPending = 0;
  OutBuffer.Count = 0;
}

void CmdOutputFile(const char* text, bool append) {
  FileCommandHook(0);
  CloseOutputFile();
  char name[kLineSize];
  TakeFileName(text, name, sizeof name);
  if (!name[0]) return;
  OpenOutputFile(name, append);
}

void CmdCommandFile(const char* text) {
  FileCommandHook(0);
  char name[kLineSize];
  TakeFileName(text, name, sizeof name);
  if (!name[0]) return;
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  if (std::strcmp(p, "init.mcr") == 0) Out.InitMacroRunning = 1;
  if (Out.CommandFile) SysCloseFile(Out.CommandFile);
  Out.CommandFile = 0;
  intptr_t handle = SysOpenFile(name, 0);
  if (handle <= 0) {
    Out.InitMacroRunning = 0;
    if (Macro.Feed) return;
    CommandError(kMsgNoFile);
  }
  Out.CommandFile = handle;
  Out.CommandFileLastChar = 0;
}

}  // namespace engine
