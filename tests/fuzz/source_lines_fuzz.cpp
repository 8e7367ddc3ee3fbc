// Source files as the code view and the listings read them: the input is the file SRC.C, shown
// line by line through the buffered reader into each delivery (the console listing, the code
// view's rows and their line ring, plain text), forwards, backwards and past its end.
#include <cstdint>

#include "commands/install_hooks.h"
#include "engine/install_hooks.h"
#include "program/install_hooks.h"
#include "program/source_files.h"
#include "target/install_hooks.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr char kFileName[] = "SRC.C";
// Lines asked for in turn: the reader goes on, back to the start, far ahead, past the end
// (the ring fills and drops its oldest lines), and back again from the ring's far side.
constexpr uint32_t kLines[] = {0, 1, 2, 1, 0, 40, 41, 39, 200, 3, 160, 159, 0};

// The text delivered for line 0 starts as the file does (a tab as a blank).
bool FirstLineMatches(const uint8_t* data, size_t size) {
  const auto& s = program::SourceFiles;
  if (size == 0 || data[0] == '\r' || data[0] == '\n' || data[0] == program::kEndOfFileByte) return s.LineLength == 0;
  return s.LineLength > 0 && static_cast<uint8_t>(s.LineText[0]) == (data[0] == '\t' ? ' ' : data[0]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = false;
  if (!ready) {
    fuzz::EnterWorkFolder();
    fuzz::QuietHost();
    engine::InstallEngineHooks();
    InstallTargetHooks();
    program::InstallProgramHooks();
    engine::InstallCommandHooks();
    ready = true;
  }
  fuzz::WriteWorkFile(kFileName, data, size);
  program::ClearSourceFiles();
  using program::SourceOutput;
  for (SourceOutput output : {SourceOutput::Text, SourceOutput::SourceView, SourceOutput::Listing, SourceOutput::Silent}) {
    program::SourceFiles.Output = output;
    program::SourceFiles.Highlight = output == SourceOutput::Listing;
    for (uint32_t line : kLines) {
      const int shown = program::ShowSourceLines(kFileName, line);
      if (output == SourceOutput::Text && line == 0 && shown && FirstLineMatches(data, size)) fuzz::NoteReached();
    }
  }
  program::ClearSourceFiles();
  fuzz::ClearWorkFolder();
  return 0;
}
