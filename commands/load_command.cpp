// The load commands L, LA, LP and LS.
#include "commands/load_command.h"

#include <strings.h>

#include <cctype>
#include <cstring>
#include <string>

#include "engine/command_handlers.h"
#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "engine/interpreter.h"
#include "host/messages.h"
#include "program/elf_reader.h"
#include "program/module_lines.h"
#include "program/source_files.h"
#include "program/symbol_store.h"
#include "target/target_memory.h"

using namespace target;

namespace program {

namespace {

using enum host::MessageId;
// Turns the text of a load command into one LoadObjectFile call and cleans up when that call fails
// or is cancelled. The console entry CmdLoad sets the progress mode and the echo, then runs
// LoadObjectCommand, which takes the flags from the command word, settles the file name and has
// its extension completed. The shared Load record keeps the flags, the result and the last file
// name between commands, which is how a bare L can repeat a load.
constexpr uint8_t kHighlightOn = 0xFF, kHighlightOff = 0xFE;

void Copy(char* out, size_t size, const char* text) {
  std::strncpy(out, text, size - 1);
  out[size - 1] = 0;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The name with its extension completed by tool chain.
std::string CompleteExtension(const std::string& given) {
  std::string name = given;
  const char* base = BaseName(name.c_str());
  const char* dot = std::strrchr(base, '.');
  // Kept as a flag because dot points into name's buffer, which the append below may reallocate.
  bool hasExtension = dot != nullptr;
  if (engine::Eng.ObjectKind == kObjectCW) {
    bool appended = false;
    // With this tool chain "demo" is tried as "demo.elf" and ends as "demo.out" if that cannot be
    // opened; "demo.abs" is tried as "demo.abs.elf" and falls back to itself.
    if (!hasExtension || strncasecmp(dot + 1, "ELF", 3) != 0) {
      name += ".elf";
      appended = true;
    }
    char test[kSourcePathSize];
    Copy(test, sizeof test, name.c_str());
    QualifyFileName(test, sizeof test);
    intptr_t h = engine::SysOpenFile(test, 0);
    if (h >= 0) {
      engine::SysCloseFile(h);
      return name;
    }
    if (appended) name.resize(name.size() - 4);
  }
  if (!hasExtension) name += ".out";
  return name;
}

}  // namespace

uint16_t LoadCommandSuffix(engine::CommandLine& line) {
  const char* text = line.text;
  char* p = line.pos;
  if (!p) return kLoadAll;
  const char* q = p;
  while (q > text && IsBlank(q[-1])) --q;
  char c = q > text ? static_cast<char>(std::toupper(static_cast<unsigned char>(q[-1]))) : 0;
  // A word the command table knows only by its first letter ("LP"): the suffix letter still
  // stands before the argument.
  if (c == 'L' && q == p && *p) {
    // Just a lone letter counts: "LP demo" with the position at P gives P and moves past it, while
    // "LPROG" stays a plain load of PROG. "L P" fails the q == p test and loads a file named P.
    char s = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    if ((s == 'A' || s == 'P' || s == 'S') && (p[1] == 0 || IsBlank(p[1]))) {
      c = s;
      line.pos = p + 1;
    }
  }
  switch (c) {
    case 'A': return kLoadAdd;
    case 'P': return kLoadProgramOnly;
    case 'S': return kLoadSymbolsOnly;
    default: return kLoadAll;
  }
}

void LoadObjectCommand(engine::CommandLine& line) {
  using engine::Eng;
  if (TargetIsRunning()) {
    return line.Fail(kMsgNotWhileRunning);
  }
  Load.LoadFlags = LoadCommandSuffix(line);
  engine::SkipBlanks(line);

  std::string argument = line.pos ? line.pos : "";
  while (!argument.empty() && IsBlank(argument.back())) argument.pop_back();
  if (argument.empty()) {
    // The program named on the command line is loaded by the first L without a question.
    if (!Load.StartFileTaken && Eng.LoadAtStartFlag) {
      Load.StartFileTaken = true;
      std::string start = Eng.ProgramFileText;
      // The text ends at the first blank or tab, so "demo.elf -x" gives "demo.elf"; with neither
      // present, npos makes substr keep it whole.
      start = start.substr(0, start.find_first_of(" \t"));
      Copy(Load.LastLoadFile, sizeof Load.LastLoadFile, start.c_str());
      Load.LoadOnStart = !start.empty();
    }
    if (!Load.LoadOnStart) {
      if (Load.LastLoadFile[0] == 0) {
        engine::PutChar('\n');
        return line.Fail(kMsgNoFile);
      }
      engine::PutChar(' ');
      engine::PutChar(kHighlightOn);
      engine::PutString(Load.LastLoadFile);
      engine::PutChar(kHighlightOff);
      engine::PutString("\nSure ? (Y/N) ");
      int key = engine::WaitKeyPress();
      engine::PutChar(key);
      if (key != 'Y' && key != 'y') return;
    }
    Load.LoadOnStart = false;
    argument = Load.LastLoadFile;
  } else {
    // Naming a file uses up the start file too, so a later bare L offers this name instead.
    Load.StartFileTaken = true;
    Copy(Load.LastLoadFile, sizeof Load.LastLoadFile, argument.c_str());
  }

  if (Load.Progress == ProgressMode::Console) {
    engine::PutChar('\n');
    if (engine::Co.EngineEntered) engine::YieldToGui();
    // CmdLoad cleared the echo. Setting it here lets the "Load" line below print and tells CmdLoad
    // that the load was reached.
    engine::Out.EchoFlag = 1;
  }
  LoadHooks.ProgressOpen(argument.c_str());
  Load.ProgressShown = true;

  char name[kSourcePathSize];
  Copy(name, sizeof name, CompleteExtension(argument).c_str());
  QualifyFileName(name, sizeof name);
  if (engine::Out.EchoFlag && Load.LastLoadFile[0]) {
    engine::PutString("Load ");
    engine::PutString(name);
    engine::PutChar('\n');
  }
  // The outcome is read back from this field, so it must be cleared before the load.
  Load.LoadResult = 0;
  LoadObjectFile(name, 0);
  if (!Load.LoadResult) LoadProgressPercent(100);

  Eng.ErrorFlag = Load.LoadResult;
  if (Eng.ErrorFlag || Load.Cancelled) {
    // A cancel is reported as no error but still goes through the cleanup below.
    if (Load.Cancelled) Eng.ErrorFlag = Load.LoadResult = 0;
    ReloadSymbolTables();
    // With the name forgotten, a later bare L has no half-loaded file to offer.
    Load.LastLoadFile[0] = 0;
    LoadHooks.ShowCodeAt(LoadHooks.ReadProgramCounter());
  }
  CloseLoadProgress(Eng.ErrorFlag);
}

void CmdLoad(engine::CommandLine& line) {
  const uint8_t echo = engine::Out.EchoFlag;
  engine::Out.EchoFlag = 0;
  Load.Progress = ProgressMode::Console;
  LoadObjectCommand(line);
  // A command that ended before the load keeps the echo state it found.
  if (!engine::Out.EchoFlag) engine::Out.EchoFlag = echo;
  // LA, LP and LS leave the code lock as it is.
  if (!engine::Eng.ErrorFlag && Load.LoadFlags == kLoadAll) engine::PostRequest(engine::kReqClearCodeLock);
}

}  // namespace program

namespace engine {

void CmdLoad(CommandLine& line) { program::CmdLoad(line); }

}  // namespace engine
