#pragma once
// Console output copied to a file (">" and ">>") and command files read as typed input ("<").

#include <cstdint>

namespace engine {

// Bytes of the output file not yet written. They reach the file when the buffer is full, when
// the engine waits for a key or reads the next command, and when the file is closed.
struct OutputFileBuffer {
  uint16_t Count = 0;
  char Bytes[8192] = {};
};
extern OutputFileBuffer OutBuffer;

// Copies one console character into the output file: line feeds as CR LF, other control
// characters dropped, a backspace steps the file back one byte.
void WriteOutputChar(int ch);
// Writes the buffered bytes; a file that takes less is closed and the command ends with the
// disk-full message.
void FlushOutputFile();
// The same where no command can end (the engine is quitting): a failure only closes the file.
void FlushOutputFileQuietly();
// Ends the file with a Ctrl-Z byte and closes it.
void CloseOutputFile();
void CloseCommandFile();

// Opens the output file: append continues an existing file (over its final Ctrl-Z), else the
// file is created. A failure ends the command with message 39.
void OpenOutputFile(const char* name, bool append);
// ">" / ">>" with the rest of the line as the file name.
void CmdOutputFile(const char* text, bool append);
// "<" with the rest of the line as the file name.
void CmdCommandFile(const char* text);

}  // namespace engine
