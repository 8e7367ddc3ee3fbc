// The reader of VXODEBUG.CFG: keys MAP, INIT_PC, INIT_SP, BASE_PIO and FLASH_MEM.
#include "target/board_config.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/console_output.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "host/codepage.h"
#include "target/target_client.h"

namespace target {

BoardConfigWords BoardConfig;
InitHookTable InitHooks;
const char* const kBoardConfigFileName = "VXODEBUG.CFG";

namespace {

using engine::Eng;

constexpr size_t kReaderBufferSize = 1024;
constexpr size_t kLineLimit = 128;
constexpr uint8_t kEndOfFile = 0x1A;

const char* const kConfigKeys[kConfigKeyCount] = {"MAP", "INIT_PC", "INIT_SP", "BASE_PIO", "FLASH_MEM"};

struct ConfigMessage {
  int number;
  const char* japanese;  // UTF-8
  const char* english;
};

const ConfigMessage kConfigMessages[] = {
    {kConfigBadLine, "\n環境ファイル(VXODEBUG.CFG)のフォーマットが異常です\nVXODEBUG.CFG:",
     "\nWrong configuration file(VXODEBUG.CFG) format\nVXODEBUG.CFG:"},
    {kConfigMissing, "\n環境ファイル(VXODEBUG.CFG)が見つかりません", "\nNot found Configuration file(VXODEBUG.CFG)"},
    {kConfigBadBoardId, "\nハードウェアの識別が異常です", "\nInvalid Hardware ID"},
    {kConfigTooManyRanges, "\n環境ファイル(VXODEBUG.CFG)のMAPは20行までです\nVXODEBUG.CFG:",
     "\nConfiguration file(VXODEBUG.CFG) holds at most 20 MAP lines\nVXODEBUG.CFG:"},
};

static_assert(kMemoryMapRanges == 20, "the message above names the limit");

// Printed on the console when the file holds no key line: the defaults apply.
const ConfigMessage kNoSettingsMessage = {0, "\n環境ファイル(VXODEBUG.CFG)に設定がありません",
                                          "\nConfiguration file(VXODEBUG.CFG) holds no settings"};

bool KnownBoardId(uint16_t id) { return id == 16 || id == 19 || id == 28 || id == 29; }

// Space, tab and the full-width space.
char* SkipConfigBlanks(char* p) {
  for (;;) {
    if (*p == ' ' || *p == '\t') {
      ++p;
    } else if (static_cast<uint8_t>(p[0]) == 0x81 && static_cast<uint8_t>(p[1]) == 0x40) {
      p += 2;
    } else {
      return p;
    }
  }
}

// The file read through a fixed buffer. When the file gives fewer bytes than asked, CR, LF
// and the end mark follow the last byte, so the last line always ends.
struct ConfigFileReader {
  intptr_t file = -1;
  uint8_t buffer[kReaderBufferSize + 3] = {};
  size_t next = 0, end = 0;
  bool fileDone = false;

  bool Fill() {
    if (fileDone) return false;
    next = 0;
    long got = engine::SysReadFile(file, buffer, static_cast<long>(kReaderBufferSize));
    end = got > 0 ? static_cast<size_t>(got) : 0;
    if (end < kReaderBufferSize) {
      buffer[end++] = '\r';
      buffer[end++] = '\n';
      buffer[end++] = kEndOfFile;
      fileDone = true;
    }
    return true;
  }

  // The next byte, or -1 after the end mark.
  int Peek() {
    if (next == end && !Fill()) return -1;
    return buffer[next];
  }

  // One line without its line end: at most kLineLimit bytes are kept, and tooLong tells
  // when there were more. An end mark ends the line and is read as a line of its own.
  // False when nothing is left.
  bool ReadLine(char* line, bool& tooLong) {
    size_t n = 0;
    tooLong = false;
    int c = Peek();
    if (c < 0) return false;
    if (c == kEndOfFile) {
      ++next;
      line[0] = static_cast<char>(kEndOfFile);
      line[1] = 0;
      return true;
    }
    for (;;) {
      c = Peek();
      if (c < 0 || c == kEndOfFile) break;
      ++next;
      if (c == '\r' || c == '\n') {
        if (c == '\r' && Peek() == '\n') ++next;
        break;
      }
      if (n < kLineLimit) line[n++] = static_cast<char>(c);
      else tooLong = true;
    }
    line[n] = 0;
    return true;
  }
};

void ClearMap() {
  std::memset(BoardConfig.MemoryMap, 0, sizeof BoardConfig.MemoryMap);
  BoardConfig.MemoryMap[1] = 0xFFFFFFFF;
  BoardConfig.MapWordCount = 0;
  BoardConfig.InitPc = {};
  BoardConfig.InitSp = {};
  BoardConfig.BasePio = {};
}

void AppendRange(uint32_t low, uint32_t high) {
  int& count = BoardConfig.MapWordCount;
  BoardConfig.MapFull = high >= low && count >= kMemoryMapWords;
  if (high < low || count >= kMemoryMapWords) {
    Eng.ErrorFlag = 1;
    return;
  }
  BoardConfig.MemoryMap[count] = low;
  BoardConfig.MemoryMap[count + 1] = high;
  count += 2;
  if (count < kMemoryMapWords) {
    BoardConfig.MemoryMap[count] = 0;
    BoardConfig.MemoryMap[count + 1] = 0;
  }
}

[[noreturn]] void EndProgramAtStartup() {
  InitHooks.EndProgram(-1);
  std::exit(-1);
}

// Returns the key whose name begins the text (and the text after it), or -1.
int FindKey(char* text, char** after) {
  for (int k = 0; k < kConfigKeyCount; ++k) {
    if (const char* rest = engine::MatchPrefix(kConfigKeys[k], text)) {
      *after = const_cast<char*>(rest);
      return k;
    }
  }
  return -1;
}

}  // namespace

void ResetBoardConfig() { ClearMap(); }

void ShowConfigError(ConfigMessageId n, const char* added) {
  std::string text;
  for (const ConfigMessage& m : kConfigMessages) {
    if (m.number == n) text = Eng.JapaneseFlag ? host::Utf8ToCp932(m.japanese) : m.english;
  }
  if (added != nullptr) text += added;
  if (BoardConfig.ReadingAtStartup) engine::Hs.StartupExitState |= 1;
  engine::ErrorBox(host::kMsgGivenText, text.c_str());
}

void ShowNoSettingsNote() {
  const ConfigMessage& m = kNoSettingsMessage;
  engine::PutString(Eng.JapaneseFlag ? host::Utf8ToCp932(m.japanese).c_str() : m.english);
}

void ParseConfigLine(int key, char* valueText) {
  char* value = SkipConfigBlanks(valueText);
  char* cut = value;
  while (static_cast<uint8_t>(*cut) >= '!' && *cut != ';') ++cut;
  char cutChar = *cut;
  *cut = 0;
  engine::CommandLine line(value);
  switch (key) {
    case kKeyMap: {
      uint32_t low = static_cast<uint32_t>(engine::ParseValue(line));
      if (*line.pos != ',') {
        Eng.ErrorFlag = 1;
        break;
      }
      ++line.pos;
      uint32_t high = static_cast<uint32_t>(engine::ParseValue(line));
      if (!Eng.ErrorFlag) AppendRange(low, high);
      break;
    }
    case kKeyInitPc:
    case kKeyInitSp:
    case kKeyBasePio: {
      uint32_t v = static_cast<uint32_t>(engine::ParseValue(line));
      if (Eng.ErrorFlag) break;
      ConfigValue& target = key == kKeyInitPc ? BoardConfig.InitPc : key == kKeyInitSp ? BoardConfig.InitSp : BoardConfig.BasePio;
      target = {v, true};
      break;
    }
    default: Eng.ErrorFlag = 1; break;  // FLASH_MEM is not supported
  }
  *cut = cutChar;
}

void ReadTargetConfig(int flag) {
  BoardConfig.ReadingAtStartup = flag == 0;
  VxeEnv env{};
  uint8_t envData[kVxeEnvDataSize] = {};
  NoteTargetError(VxeGetEnv(TargetClient.Handle, &env, envData));

  ConfigFileReader reader;
  reader.file = engine::SysOpenFile(kBoardConfigFileName, 0);
  if (reader.file < 0) {
    ShowConfigError(kConfigMissing);
    if (flag == 0) EndProgramAtStartup();
    BoardConfig.ReadingAtStartup = false;
    return;
  }

  BoardConfig.BoardId = env.boardId;
  ClearMap();
  if (!KnownBoardId(env.boardId)) {
    ShowConfigError(kConfigBadBoardId);
    if (flag == 0) EndProgramAtStartup();
  }

  // Each line is judged on its own: a bad line does not make the good lines after it bad,
  // but the reading ends with ErrorFlag set when any line was bad.
  const uint16_t errorBefore = Eng.ErrorFlag;
  bool anyBad = false;
  bool anyKey = false;
  char line[kLineLimit + 1];
  bool tooLong = false;
  while (reader.ReadLine(line, tooLong)) {
    char* text = SkipConfigBlanks(line);
    if (static_cast<uint8_t>(*text) == kEndOfFile) break;
    if (*text == 0 || *text == ';') continue;
    char* after = nullptr;
    int key = FindKey(text, &after);
    Eng.ErrorFlag = 0;
    BoardConfig.MapFull = false;
    anyKey = true;
    if (key >= 0 && !tooLong) ParseConfigLine(key, after);
    if (key < 0 || tooLong || Eng.ErrorFlag) {
      anyBad = true;
      ShowConfigError(BoardConfig.MapFull ? kConfigTooManyRanges : kConfigBadLine, line);
      if (flag == 0) EndProgramAtStartup();
    }
  }
  engine::SysCloseFile(reader.file);
  BoardConfig.HoldsNoSettings = !anyKey;
  // At start-up the console is not there yet: the start-up tells after its banner.
  if (!anyKey && flag != 0) ShowNoSettingsNote();
  Eng.ErrorFlag = errorBefore != 0 ? errorBefore : (anyBad ? 1 : 0);
  VxeSetEnv(TargetClient.Handle, &env);
  BoardConfig.ReadingAtStartup = false;
}

}  // namespace target
