// OPTION: the execution mode and the case distinction of symbol names; the option values
// the option dialog shares; the status texts and the status legend.
#include "engine/option_command.h"

#include <cstdio>

#include "engine/command_handlers.h"
#include "engine/console_output.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "engine/interpreter.h"
#include "engine/key_input.h"
#include "engine/option_words.h"
#include "engine/program_calls.h"
#include "host/messages.h"

namespace engine {

ExecutionOptionWords ExecutionOptions;

namespace {

using enum host::MessageId;
enum : int { kValueMode = 1, kValueForcedBreak = 2, kValueSwap = 3, kValueCase = 4, kValueCodeSize = 5, kValueDataSize = 6 };
constexpr uint16_t kModeMask = 0x0F, kForcedBreakBit = 0x80, kSwapOffBit = 0x40;
constexpr uint16_t kObjectKindNoModes = 0x10;
constexpr int kLegendLimit = 20;

const char* const kModeKeywords[] = {"0", "1", "2"};
const char* const kCaseKeywords[] = {"ON", "OFF"};

bool EndsField(char c) { return c == 0 || c == ' ' || c == '\t' || c == ','; }

// A keyword of the value at the parse pointer, followed by blanks, a comma or the end.
int MatchFieldKeyword(CommandLine& line, const char* const* keywords, int count) {
  for (int i = 0; i < count; ++i) {
    const char* after = MatchPrefix(keywords[i], line.pos);
    if (after && EndsField(*after)) {
      line.pos = const_cast<char*>(after);
      return i;
    }
  }
  return -1;
}

void AfterField(CommandLine& line) {
  SkipBlanks(line);
  if (*line.pos == ',') ++line.pos;
}

// A changed execution mode must suit the compiler kind.
void AcceptOptionValue(OptionValues& v, int index, uint16_t value) {
  if (index == kValueMode && value != 0 && (Eng.ObjectKind & kObjectKindNoModes)) return;
  v.value[index] = value;
}

// One field for value index: empty (a lone comma) keeps it; a keyword sets it; anything
// else sets ErrorFlag.
void ReadOptionField(CommandLine& line, OptionValues& v, int index, const char* const* keywords, int count) {
  SkipBlanks(line);
  char*& p = line.pos;
  if (*p == ',') {
    ++p;
    return;
  }
  const int chosen = MatchFieldKeyword(line, keywords, count);
  if (chosen < 0) {
    Eng.ErrorFlag = 1;
    return;
  }
  AcceptOptionValue(v, index, static_cast<uint16_t>(chosen));
  AfterField(line);
}

}  // namespace

void ReadOptionValues(OptionValues& v) {
  const uint16_t t = ExecutionOptions.TargetOption;
  v.value[0] = 0;
  v.value[kValueMode] = t & kModeMask;
  v.value[kValueForcedBreak] = (t & kForcedBreakBit) ? 1 : 0;
  v.value[kValueSwap] = (t & kSwapOffBit) ? 0 : 1;
  v.value[kValueCase] = ProgramCalls.SymbolCaseWord() ? 0 : 1;
  v.value[kValueCodeSize] = ExecutionOptions.CodeSize == 2 ? 1 : 0;
  v.value[kValueDataSize] = ExecutionOptions.DataSize == 4 ? 1 : 0;
}

void StoreOptionValues(const OptionValues& v) {
  uint16_t t = ExecutionOptions.TargetOption & static_cast<uint16_t>(~(kModeMask | kForcedBreakBit | kSwapOffBit));
  t |= v.value[kValueMode] & kModeMask;
  if (v.value[kValueForcedBreak]) t |= kForcedBreakBit;
  if (!v.value[kValueSwap]) t |= kSwapOffBit;
  ExecutionOptions.TargetOption = t;
  ProgramCalls.SetSymbolCaseWord(v.value[kValueCase] ? 0 : 1);
  ExecutionOptions.CodeSize = v.value[kValueCodeSize] ? 2 : 1;
  ExecutionOptions.DataSize = v.value[kValueDataSize] ? 4 : 2;
}

// OPTION [mode][,case]: the first field is the execution mode and the second the case
// distinction, except that a lone ON or OFF is the case distinction.
void CmdOption(CommandLine& line) {
  OptionValues v;
  ReadOptionValues(v);
  Eng.ErrorFlag = 0;
  SkipBlanks(line);
  char*& p = line.pos;
  if (*p == 0) {
    return line.Fail(kMsgBadData);
  }
  char* const start = p;
  const bool caseOnly = MatchFieldKeyword(line, kCaseKeywords, 2) >= 0;
  p = start;
  if (!caseOnly) ReadOptionField(line, v, kValueMode, kModeKeywords, 3);
  SkipBlanks(line);
  if (!Eng.ErrorFlag && *p != 0) ReadOptionField(line, v, kValueCase, kCaseKeywords, 2);
  if (Eng.ErrorFlag) {
    return line.Fail(kMsgBadData);
  }
  StoreOptionValues(v);
}

void ShowRunStatusText(const char* text) {
  std::snprintf(Hs.MessageBuffer, sizeof Hs.MessageBuffer, "%s", text ? text : "");
  SetStatusCode(0, 2);
}

void ShowStatusText(const char* text) {
  std::snprintf(Hs.MessageBuffer, sizeof Hs.MessageBuffer, "%s", text ? text : "");
  SetStatusCode(0, 6);
}

void PostStatusLegend() {
  if (KeyInput.StatusLegend > kLegendLimit) return;
  Hs.EngineRequest.Code = kReqStatusLegend;
  Hs.EngineRequest.Param[0] = KeyInput.StatusLegend / 10;
}

}  // namespace engine
