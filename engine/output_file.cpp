#include "engine/output_file.h"

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "engine/command_file_ahead.h"
#include "engine/console_output.h"
#include "engine/engine_hooks.h"
#include "engine/host_services.h"
#include "engine/interpreter.h"
#include "engine/macro_table.h"
#include "engine/program_calls.h"
#include "engine/standins.h"
#include "host/codepage.h"
#include "host/messages.h"
#include "host/paths.h"

using enum host::MessageId;

namespace engine {

OutputFileBuffer OutBuffer;

namespace {

// Bytes a replacing copy keeps in its buffer when the buffer fills: a backspace (the paging
// prompt erases its 35 characters) takes back bytes that have not been written yet.
constexpr uint32_t kHeldBack = 512;
// A replacing copy starts moving its bytes to the disk each time it has written this many:
// fewer, larger starts cost the engine less than one for each buffer.
constexpr uint32_t kWriteBackBytes = 1 << 20;
// A file written in place takes the whole buffer in one SysWriteFile, whose count is 16 bits.
static_assert(sizeof OutBuffer.Bytes <= UINT16_MAX);

bool Replacing() { return Out.OutputFile == kReplacingOutputFile; }

// Writes the first n buffered bytes and moves the rest to the front; false when the file took
// less.
bool WriteFirst(uint32_t n) {
  bool ok = true;
  if (n > 0) {
    ok = Replacing() ? OutBuffer.Replacing.Write(OutBuffer.Bytes, n) : SysWriteFile(Out.OutputFile, OutBuffer.Bytes, n) == n;
    std::memmove(OutBuffer.Bytes, OutBuffer.Bytes + n, OutBuffer.Count - n);
    OutBuffer.Count -= n;
  }
  return ok;
}

// Writes what the buffer holds; false when the file took less.
bool WritePending() {
  const bool ok = WriteFirst(OutBuffer.Count);
  OutBuffer.Count = 0;
  return ok;
}

// Closes the file without ending it: a replacing copy is dropped, the old file kept.
void DropOutputFile() {
  if (Replacing()) OutBuffer.Replacing.Abandon();
  else if (Out.OutputFile) SysCloseFile(Out.OutputFile);
  Out.OutputFile = 0;
  Out.OutputLeadPending = 0;
  OutBuffer.Count = 0;
}

[[noreturn]] void OutputFileFull() {
  DropOutputFile();
  CommandError(kMsgDiskFull);
}

void WriteBytes(const char* bytes, uint32_t n) {
  if (OutBuffer.Count + n > sizeof OutBuffer.Bytes) {
    if (Replacing()) {
      const uint32_t written = OutBuffer.Count - kHeldBack;
      if (!WriteFirst(written)) OutputFileFull();
      OutBuffer.NotWrittenBack += written;
      if (OutBuffer.NotWrittenBack >= kWriteBackBytes) {
        OutBuffer.Replacing.StartWriteBack();
        OutBuffer.NotWrittenBack = 0;
      }
    } else if (!WriteFirst(OutBuffer.Count)) {
      OutputFileFull();
    }
  }
  std::memcpy(OutBuffer.Bytes + OutBuffer.Count, bytes, n);
  OutBuffer.Count += n;
}

// Ends the file: the bytes held, then the Ctrl-Z when asked, then the close (for a
// replacing copy, the rename over the old file). False when any of it failed.
bool FinishOutputFile(bool ctrlZ) {
  bool ok = WritePending();
  if (Replacing()) {
    ok = ok && (!ctrlZ || OutBuffer.Replacing.Write("\x1A", 1)) && OutBuffer.Replacing.Commit();
    OutBuffer.Replacing.Abandon();
  } else {
    if (ctrlZ) SysWriteFile(Out.OutputFile, "\x1A", 1);
    SysCloseFile(Out.OutputFile);
  }
  Out.OutputFile = 0;
  Out.OutputLeadPending = 0;
  OutBuffer.Count = 0;
  return ok;
}

// A name that exists and is neither a file nor a folder (a device such as /dev/null): written
// in place, since a rename would put a file where the device was.
bool IsDevice(const char* name) {
  const std::string path = host::ResolvePath(name);
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

bool IsFolder(const char* name) {
  const std::string path = host::ResolvePath(name);
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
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
  if (copied) ProgramCalls.QualifyFileName(out, size);
}

}  // namespace

void WriteOutputChar(int ch) {
  if (!Out.OutputFile) return;
  // Most of a listing: a printable single byte, with room for it.
  if (ch >= ' ' && !Out.OutputLeadPending && !host::IsLeadByte(static_cast<uint8_t>(ch)) && OutBuffer.Count < sizeof OutBuffer.Bytes) {
    OutBuffer.Bytes[OutBuffer.Count++] = static_cast<char>(ch);
    return;
  }
  if (Out.OutputLeadPending) {
    // The second byte of a double-byte pair goes with its first.
    Out.OutputLeadPending = 0;
    char trail = static_cast<char>(ch);
    WriteBytes(&trail, 1);
    return;
  }
  if (ch == 8) {
    // A replacing copy keeps its last bytes in the buffer, so it never needs the seek.
    if (OutBuffer.Count > 0) --OutBuffer.Count;
    else if (!Replacing()) SysSeekFile(Out.OutputFile, -1, 1);
    return;
  }
  if (ch == '\n') {
    WriteBytes("\r\n", 2);
    return;
  }
  // The console shows a tab as a tab (listings put one after the mnemonic): the file too.
  if (ch < ' ' && ch != '\t') return;
  char byte = static_cast<char>(ch);
  if (host::IsLeadByte(static_cast<uint8_t>(ch))) Out.OutputLeadPending = 1;
  WriteBytes(&byte, 1);
}

void FlushOutputFile() {
  // A replacing copy cannot be seen before its close: nothing to show early.
  if (Out.OutputFile && !Replacing() && !WritePending()) OutputFileFull();
}

void FlushOutputFileQuietly() {
  if (Out.OutputFile && !FinishOutputFile(false)) DropOutputFile();
  OutBuffer.Count = 0;
}

void CloseOutputFile() {
  if (!Out.OutputFile) {
    OutBuffer.Count = 0;
    return;
  }
  // The close may come from an error on its way out: the lost bytes are reported, not raised.
  if (!FinishOutputFile(true)) ReportError(kMsgDiskFull);
}

void CloseCommandFile() {
  if (Out.CommandFile) SysCloseFile(Out.CommandFile);
  Out.CommandFile = 0;
  Out.InitMacroRunning = 0;
}

void OpenOutputFile(const char* name, bool append) {
  CloseOutputFile();
  OutBuffer.Count = 0;
  OutBuffer.NotWrittenBack = 0;
  Out.OutputLeadPending = 0;
  if (!append && !IsDevice(name)) {
    // A read-only file stays as it is (the rename would replace it); so does a folder.
    if (IsFolder(name) || host::IsReadOnlyFile(name) || !OutBuffer.Replacing.Open(name)) CommandError(kMsgCannotCreate);
    Out.OutputFile = kReplacingOutputFile;
    return;
  }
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
  CommandFileAhead = {};
}

}  // namespace engine
