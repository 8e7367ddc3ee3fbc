#pragma once
// Key record and playback files (the -LOG and -KEY options). Every key read from the front
// end is recorded as a "*CODE modifiers keycode character" line in hexadecimal; a playback
// file holds such lines, "*TM_MAX n" and "*TM_KEY n" pacing lines, and text lines that are
// typed character by character and ended with Enter.
#include <cstdint>

namespace engine {

constexpr int kPlaybackLineSize = 130;  // a line holds at most 129 characters

struct KeyFileWords {
  char Line[kPlaybackLineSize] = {};
  uint16_t LinePos = 0, LineLength = 0;
  uint16_t Typing = 0;       // a text line is being typed
  int32_t TmMax = 0, TmKey = 0;
  int32_t Counter = 0;       // pacing counter, advanced by the tick
  uint32_t LastTick = 0;
  uint16_t Written = 0;      // a key has been recorded
};
extern KeyFileWords KeyFiles;

bool PlaybackActive();
// The playback side of ReadKeyEvent: 1 with the key bytes filled, 0 when no key is due.
int PlaybackKeyEvent();
// The playback side of PollKey: yields; a carriage return every 15 counts, else 0.
int PlaybackPoll();
void RecordKey(uint8_t modifiers, uint8_t code, uint8_t character);
void CloseKeyFiles();

}  // namespace engine
