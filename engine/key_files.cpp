#include "engine/key_files.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/command_calls.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "engine/key_input.h"

namespace engine {

KeyFileWords KeyFiles;

namespace {

constexpr uint32_t kPacingTickMs = 55;  // the code windows' heartbeat

void AdvanceCounter() {
  uint32_t tick = GetTicks() / kPacingTickMs;
  if (tick != KeyFiles.LastTick) {
    KeyFiles.LastTick = tick;
    ++KeyFiles.Counter;
  }
}

void EndPlayback() {
  if (Eng.KeyPlaybackFlag) SysCloseFile(Eng.KeyPlaybackFlag);
  Eng.KeyPlaybackFlag = 0;
  KeyFiles.Typing = 0;
}

// Lets the front end run while playback waits. Keys typed meanwhile are not the file's: Esc
// ends the playback, others are dropped; the quit event (the window closing) is honoured.
void PlaybackYield(uint16_t status) {
  YieldForInput(status);
  if (Hs.EventWaiting && Hs.EngineInput.Key == kEventQuit) CommandCalls.DispatchConsoleEvent();
  if (Hs.KeyChar == 27 && Hs.KeyCode == 0) EndPlayback();
  Hs.KeyChar = 0;
  Hs.KeyCode = 0;
  Hs.KeyModifiers = 0;
}

// Reads the next line (bytes up to a carriage return, line feeds skipped); false at the end.
bool ReadPlaybackLine() {
  uint16_t n = 0;
  bool any = false;
  for (;;) {
    uint8_t byte = 0;
    if (SysReadFile(Eng.KeyPlaybackFlag, &byte, 1) != 1) break;
    if (byte == '\n') continue;
    any = true;
    if (byte == '\r') break;
    if (n < kPlaybackLineSize - 1) KeyFiles.Line[n++] = static_cast<char>(byte);
  }
  KeyFiles.Line[n] = 0;
  KeyFiles.LineLength = n;
  KeyFiles.LinePos = 0;
  return any;
}

void Deliver(uint8_t modifiers, uint8_t code, uint8_t character) {
  Hs.KeyModifiers = modifiers;
  Hs.KeyCode = code;
  Hs.KeyChar = character;
  Hs.EventWaiting = 0;
}

// A pacing value counts ticks in 16 bits: a wait is at most 65535 ticks, however large the
// number the file gives.
int32_t DecimalAfter(const char* p) {
  while (*p == ' ' || *p == '\t') ++p;
  long value = std::strtol(p, nullptr, 10);
  if (value < 0) value = 0;
  if (value > 65535) value = 65535;
  return static_cast<int32_t>(value);
}

// "*CODE m k c": the numbers are hexadecimal, as the recorder writes them.
void DeliverCodeLine(const char* p) {
  unsigned values[3] = {0, 0, 0};
  for (unsigned& v : values) {
    while (*p == ' ' || *p == '\t') ++p;
    char* end = nullptr;
    unsigned long parsed = std::strtoul(p, &end, 16);
    if (end == p) break;
    v = static_cast<unsigned>(parsed & 0xFF);
    p = end;
  }
  Deliver(static_cast<uint8_t>(values[0]), static_cast<uint8_t>(values[1]), static_cast<uint8_t>(values[2]));
}

int TypeNextChar() {
  if (KeyFiles.LinePos < KeyFiles.LineLength) {
    Deliver(0, 0, static_cast<uint8_t>(KeyFiles.Line[KeyFiles.LinePos++]));
    KeyFiles.Counter -= KeyFiles.TmKey;
    return 1;
  }
  KeyFiles.Typing = 0;
  Deliver(0, 0, '\r');
  KeyFiles.Counter = 0;
  return 1;
}

}  // namespace

bool PlaybackActive() { return Eng.KeyPlaybackFlag != 0; }

int PlaybackKeyEvent() {
  AdvanceCounter();
  if (KeyFiles.Counter < KeyFiles.TmMax) {
    // The engine waits for input as far as the front end is concerned: it draws its frame
    // and windows and resumes the engine at its own pace, which advances the counter.
    PlaybackYield(kEngineWaiting);
    return 0;
  }
  if (KeyFiles.Typing) return TypeNextChar();
  if (!ReadPlaybackLine()) {
    EndPlayback();
    return 0;
  }
  const char* line = KeyFiles.Line;
  if (std::strncmp(line, "*TM_MAX", 7) == 0) {
    KeyFiles.TmMax = DecimalAfter(line + 7);
    return 0;
  }
  if (std::strncmp(line, "*TM_KEY", 7) == 0) {
    KeyFiles.TmKey = DecimalAfter(line + 7);
    return 0;
  }
  if (std::strncmp(line, "*CODE ", 6) == 0) {
    DeliverCodeLine(line + 6);
    return 1;
  }
  KeyFiles.Typing = 1;
  KeyFiles.Counter = KeyFiles.TmMax;
  return TypeNextChar();
}

int PlaybackPoll() {
  PlaybackYield(kEnginePollingRun);
  AdvanceCounter();
  if (KeyFiles.Counter < 15) return 0;
  KeyFiles.Counter = 0;
  return '\r';
}

void RecordKey(uint8_t modifiers, uint8_t code, uint8_t character) {
  if (!Eng.KeyRecordFlag) return;
  char line[32];
  int n = std::snprintf(line, sizeof line, "*CODE %X %X %X\r\n", modifiers, code, character);
  if (SysWriteFile(Eng.KeyRecordFlag, line, static_cast<uint16_t>(n)) == n) KeyFiles.Written = 1;
}

void CloseKeyFiles() {
  if (Eng.KeyRecordFlag) SysCloseFile(Eng.KeyRecordFlag);
  Eng.KeyRecordFlag = 0;
  EndPlayback();
}

}  // namespace engine
