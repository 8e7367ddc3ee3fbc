#pragma once
// Console output copied to a file (">" and ">>") and command files read as typed input ("<").

namespace engine {

// Copies one console character into the output file: line feeds as CR LF, other control
// characters dropped, a backspace steps the file back one byte.
void WriteOutputChar(int ch);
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
