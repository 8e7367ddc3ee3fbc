#include "tests/fuzz/engine_reset.h"

#include <optional>
#include <tuple>

#include "commands/code_view.h"
#include "commands/code_view_ops.h"
#include "engine/command_history.h"
#include "engine/console_output.h"
#include "engine/console_printf.h"
#include "engine/coroutine.h"
#include "commands/engine_gate.h"
#include "engine/engine_words.h"
#include "commands/event_dispatch.h"
#include "engine/host_services.h"
#include "engine/interpreter.h"
#include "engine/key_files.h"
#include "engine/key_input.h"
#include "engine/key_maps.h"
#include "engine/line_editor.h"
#include "engine/line_list.h"
#include "engine/macro_table.h"
#include "engine/option_words.h"
#include "engine/output_file.h"
#include "engine/text_screen.h"

namespace fuzz {
namespace {

// The engine's words by reference; the hook tables, which the process installs once, are not
// among them.
auto EngineWordRefs() {
  using namespace engine;
  return std::tie(Eng, EngineFlags, Shared, Hs, Co, Scr, Ring, KeyFiles, History, LineList, EngineGate,
                  ModuleChoice, ViewSearch, FunctionKeyMap, LineEdit, KeyInput, KeyCommandActive, Events, Macro,
                  ExecutionOptions, CodeView, Printf, Out, Interp);
}

using EngineWordCopies = decltype(std::apply([](auto&... w) { return std::tuple<std::decay_t<decltype(w)>...>(w...); },
                                             EngineWordRefs()));

}  // namespace

void ResetEngineWords() {
  static std::optional<EngineWordCopies> initial;
  if (!initial) {
    initial.emplace(EngineWordRefs());
    return;
  }
  // The files the last engine left open ("<" and ">" files a quit cut short) are closed, so
  // that no input's descriptors stay with the process for the next.
  if (engine::Out.CommandFile > 0) engine::SysCloseFile(engine::Out.CommandFile);
  if (engine::Out.OutputFile > 0) engine::SysCloseFile(engine::Out.OutputFile);
  engine::OutBuffer.Replacing.Abandon();
  for (void* block : {static_cast<void*>(engine::Ring.Base), static_cast<void*>(engine::Scr.Cells),
                      static_cast<void*>(engine::Macro.Table), static_cast<void*>(engine::Macro.Heap),
                      static_cast<void*>(engine::Eng.SourceDirs)})
    if (block) engine::FreeMem(block);
  EngineWordRefs() = *initial;
  engine::OutBuffer.Count = 0;
}

}  // namespace fuzz
