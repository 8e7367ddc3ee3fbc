#pragma once
// The command interpreter: splits a line into arguments, recognises the special line forms,
// looks the command word up in the macro name table and runs a control word, a text macro
// or a command token's handler.
#include <cstdint>

#include "engine/command_line.h"
#include "host/messages.h"

namespace engine {

constexpr int kLineSize = 1024;
constexpr int kMaxArguments = 40;

struct ArgumentListWords {
  char* argv[kMaxArguments + 1] = {};  // always ended by a null entry
  uint8_t argc = 0;
  char split[1035] = {};
};

struct InterpreterWords {
  char LineBuffer[kLineSize] = {};
  char CommandText[kLineSize] = {};
  ArgumentListWords Args;
  uint16_t CurrentCommandCode = 0;
  uint16_t CommandPhase = 0;
  uint16_t LastLineError = 0;
  uint16_t LocateJustPlaced = 0;  // LOCATE placed the cursor: the next echoed line keeps it
};
extern InterpreterWords Interp;

using CommandHandler = void (*)(CommandLine& line);
constexpr int kFirstCommandToken = 0xA0;
extern CommandHandler CommandHandlerTable[96];

// The built-in definitions fed at start-up, each "{" name CR token CR "}", ended by "".
extern const char* const BuiltinCommandTable[];

void ExecutePendingLine();
void SplitArguments();
void ExecuteLine();
void RunCommandWord();
void RunCommandToken(int token, int offset);
void DispatchCommandToken(int token, CommandLine& line);
void EchoLine();
void EchoText(const char* text);
void EchoChar(int ch);
// Shows message n (a box while a key command runs, the console otherwise, the front end's
// status line when no command runs) and sets ErrorFlag. Handlers report through
// CommandLine::Fail or CommandError.
void ReportError(host::MessageId n);
void PrintMessageId(host::MessageId n);
// Reports message n (see ReportError), closes the command and output files and the source
// files, and abandons the line with every macro that runs it; the engine goes back to its
// command loop. The other way for a handler to end with an error is CommandLine::Fail.
[[noreturn]] void CommandError(host::MessageId n);
void AssignSymbol(char* text);
void CmdUnsupported(CommandLine& line);
void InternalError();

}  // namespace engine
