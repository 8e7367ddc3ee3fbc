// Source files as the code view and the listings read them: the input is the file SRC.C, shown
// line by line through the buffered reader into each delivery (the console listing, the code
// view's rows and their line ring, plain text), forwards, backwards and past its end. A
// loaded program's module of that name, with lines up to 220, gives the reader its offset index
// of every 20th line, emptied before each input.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "commands/install_hooks.h"
#include "engine/engine_words.h"
#include "engine/install_hooks.h"
#include "program/install_hooks.h"
#include "program/module_lines.h"
#include "program/source_files.h"
#include "program/symbol_store.h"
#include "target/install_hooks.h"
#include "tests/fuzz/fuzz_support.h"

using namespace target;

namespace {

constexpr char kFileName[] = "SRC.C";
constexpr uint32_t kModuleLines = 220;
// Lines asked for in turn: the reader goes on, back to the start, far ahead, past the end
// (the ring fills and drops its oldest lines), and back again from the ring's far side.
constexpr uint32_t kLines[] = {0, 1, 2, 1, 0, 40, 41, 39, 200, 3, 160, 159, 0};

// The text delivered for line 0 starts as the file does (a tab as a blank).
bool FirstLineMatches(const uint8_t* data, size_t size) {
  const auto& s = program::SourceFiles;
  if (size == 0 || data[0] == '\r' || data[0] == '\n' || data[0] == program::kEndOfFileByte) return s.LineLength == 0;
  return s.LineLength > 0 && static_cast<uint8_t>(s.LineText[0]) == (data[0] == '\t' ? ' ' : data[0]);
}

// The module SRC.C as a program's debug information gives it: a line every 4 bytes.
void AddSourceModule() {
  engine::Eng.DebugAreaSize = 4;
  program::AllocSymbolTables();
  if (program::BeginModule(kFileName, "") != 0) __builtin_trap();
  for (uint32_t line = 1; line <= kModuleLines; ++line) program::AddLineEntry(line, 0x1000 + 4 * line);
  program::EndModule();
  program::FinishModules();
}

// The offset index holds what the last input's reading noted: it starts empty.
void EmptyLineIndex() {
  program::Modules.Current = 0;
  for (uint32_t n = 0; n < kModuleLines / 20; ++n)
    if (void* word = program::LineIndexEntry(n)) std::memset(word, 0, 4);  // words of the text store need no alignment
}

}  // namespace

// An input allocates a few kilobytes (the reader's names and the delivered lines).
extern "C" const bool FuzzSmallQuarantine = true;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = false;
  if (!ready) {
    fuzz::EnterWorkFolder();
    fuzz::QuietHost();
    engine::InstallEngineHooks();
    InstallTargetHooks();
    program::InstallProgramHooks();
    engine::InstallCommandHooks();
    AddSourceModule();
    ready = true;
  }
  fuzz::WriteWorkFile(kFileName, data, size);
  program::ClearSourceFiles();
  EmptyLineIndex();
  using program::SourceOutput;
  for (SourceOutput output : {SourceOutput::Text, SourceOutput::SourceView, SourceOutput::Listing, SourceOutput::Silent}) {
    program::SourceFiles.Output = output;
    program::SourceFiles.Highlight = output == SourceOutput::Listing;
    // Once two lines of a pass came back past the end (the first read on to the end, the second
    // opened the file again and went through the index), a later line at or past the first of
    // them would only repeat the second's opening and reading to the end: it is left out. A
    // short file meets most of the lines past its end.
    uint32_t pastEnd = UINT32_MAX, pastEndSeen = 0;
    for (uint32_t line : kLines) {
      if (line >= pastEnd && pastEndSeen >= 2) continue;
      const int shown = program::ShowSourceLines(kFileName, line);
      if (output == SourceOutput::Text && line == 0 && shown && FirstLineMatches(data, size)) fuzz::NoteReached();
      if (!shown) {
        pastEnd = std::min(pastEnd, line);
        ++pastEndSeen;
      }
    }
  }
  program::ClearSourceFiles();
  fuzz::ClearWorkFolder({kFileName});  // written again for the next input
  return 0;
}
