#pragma once
// The engine's global words: the start-up settings and options, the error state shared by
// every command, and the flag words several parts of the engine read.
#include <cstdint>

namespace engine {

struct EngineWords {
  // Error state of the current command (its line travels with it as a CommandLine).
  uint16_t ErrorFlag = 0;

  // Settings that start-up and the options set.
  uint16_t TextAttribute = 7;
  uint16_t JapaneseFlag = 1;
  uint32_t MacroAreaSize = 2048;    // units of 16 bytes
  uint32_t DebugAreaSize = 65536;   // converted to 64000-byte units after the option pass
  uint16_t ObjectKind = 16;
  uint16_t Radix = 16;
  uint16_t TabWidth = 8;
  char SourceExt[10] = ".C";
  uint32_t ComDev = 1;
  intptr_t ChannelParam = 96;
  uint16_t FrameRegister = 0;
  uint16_t PrologueAddPattern = 0;
  uint16_t PrologueMovPattern = 0;
  uint16_t BaseNameFlag = 0;
  char* SourceDirs = nullptr;       // copy kept for the source-path search (AllocMem)
  char KeyFileName[256] = {};
  intptr_t KeyRecordFlag = 0;       // 1 asked for, then the file handle
  intptr_t KeyPlaybackFlag = 0;     // 1 asked for, then the file handle
  char ProgramFileText[1024] = {};
  uint16_t LoadAtStartFlag = 0;
  uint16_t QFlag = 0;
  uint16_t TquMaKeys = 0;           // -TQUMA: Ctrl-X / Ctrl-E scroll the code view
};

// Flag words read across the engine.
struct EngineFlagWords {
  uint16_t ScreenMode = 0;          // 0 console, 1 code view, 2 panel, 3 whole screen
  uint16_t PromptChar = '>';
  uint16_t UnitLetter = 'B';
  uint16_t ListMode = 0;
};

// Shared text buffers between the engine and the front end.
constexpr int kSharedTextSize = 16384;
struct SharedTexts {
  char SharedText[kSharedTextSize] = {};  // option text in, -SD directories out
};

extern EngineWords Eng;
extern EngineFlagWords EngineFlags;
extern SharedTexts Shared;

}  // namespace engine
