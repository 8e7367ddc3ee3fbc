#pragma once
// Console output copied to a file (">" and ">>") and command files read as typed input ("<").

#include <cstdint>

#include "host/files.h"

namespace engine {

// Out.OutputFile while a ">" copy goes to a new file that replaces the old one at its close
// (Replacing below holds it); any other non-zero value is the handle of the file written in
// place.
constexpr intptr_t kReplacingOutputFile = -2;

// Bytes of the output file not yet written. They reach a file written in place when the buffer
// is full, when the engine waits for a key or reads the next command, and when the file is
// closed. A replacing copy is seen only once it is closed: its last bytes stay in the buffer
// until then, so that a backspace can take them back; each megabyte it writes starts on its
// way to the disk at once, so that the sync at its close has little left to wait for.
struct OutputFileBuffer {
  uint32_t Count = 0;
  char Bytes[32768] = {};
  uint32_t NotWrittenBack = 0;  // bytes a replacing copy wrote since it last started a write-back
  host::ReplacingFile Replacing;
};
extern OutputFileBuffer OutBuffer;

// Copies one console character into the output file: line feeds as CR LF, tabs kept, other
// control characters dropped, a backspace steps the file back one byte.
void WriteOutputChar(int ch);
// Writes the buffered bytes; a file that takes less is closed (a replacing copy is dropped and
// the old file kept) and the command ends with the disk-full message.
void FlushOutputFile();
// Where no command can end (the engine is quitting): the file is written and closed as by
// CloseOutputFile, without the Ctrl-Z of a written-in-place file; a failure only closes it.
void FlushOutputFileQuietly();
// Ends the file with a Ctrl-Z byte and closes it; a replacing copy then takes the old file's
// place, or is dropped (the old file kept) with the disk-full message.
void CloseOutputFile();
void CloseCommandFile();

// Opens the output file: append continues an existing file (over its final Ctrl-Z) in place.
// Otherwise a new file is written beside the name and replaces it at the close, so the old
// file stays whole until the copy has ended well (a device, which cannot be replaced, is
// written in place). A failure ends the command with message 39.
void OpenOutputFile(const char* name, bool append);
// ">" / ">>" with the rest of the line as the file name.
void CmdOutputFile(const char* text, bool append);
// "<" with the rest of the line as the file name.
void CmdCommandFile(const char* text);

}  // namespace engine
