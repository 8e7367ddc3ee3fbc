#pragma once
// The expression fixture (eval_fixture.c, built with gcc -m32 and DWARF 2) loaded onto the
// board in this process, with helpers that run a console command's handler outside the
// engine and return what it printed and the message it reported.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/console_output.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "engine/interpreter.h"
#include "engine/output_capture.h"
#include "engine/text_screen.h"
#include "program/elf_reader.h"
#include "program/evaluator.h"
#include "program/load_command.h"
#include "program/symbol_store.h"
#include "program/type_records.h"
#include "target/register_table.h"
#include "tests/target/client_fixture.h"

namespace programtest {

class ProgramOnBoard : public clienttest::OnBoard {
 protected:
  void SetUp() override {
    OnBoard::SetUp();
    engine::Eng.DebugAreaSize = 4;
    engine::Eng.ObjectKind = program::kObjectGcc;
    engine::Scr.ConsoleColumns = 159;
    program::AllocSymbolTables();
    target::RegisterValues = target::RegisterValueWords{};
    program::Evaluator = program::EvaluatorWords{};
    program::LoadObjectFile(EVAL_FIXTURE, 0);
    ASSERT_EQ(engine::Eng.ErrorFlag, 0);
  }
  void TearDown() override {
    program::ResetSymbolTables();
    program::Types = program::TypeRecordWords{};
    OnBoard::TearDown();
  }

  struct Result {
    std::string output;
    int message = -1;  // the message reported, -1 none
  };
  // Runs a command handler on a command line ("? letter") the way the interpreter does.
  Result Run(void (*handler)(engine::CommandLine&), const char* command, size_t wordLength) {
    std::snprintf(engine::Interp.CommandText, sizeof engine::Interp.CommandText, "%s", command);
    engine::CommandLine line(engine::Interp.CommandText, engine::Interp.CommandText + wordLength);
    engine::Hs.PendingMessage = 0;
    engine::Eng.ErrorFlag = 0;
    char text[1024] = {};
    engine::BeginOutputCapture(text, sizeof text);
    handler(line);
    engine::EndOutputCapture();
    Result r;
    r.output = text;
    if (engine::Hs.PendingMessage) r.message = engine::Hs.PendingMessage - 1;
    engine::Hs.PendingMessage = 0;
    engine::Eng.ErrorFlag = 0;
    return r;
  }
  uint32_t Dword(uint32_t address) {
    auto b = Peek(address, 4);
    return b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
  }
};

}  // namespace programtest
