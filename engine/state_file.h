#pragma once
// The state file VXODEBUG.DAT in the current directory: the command history ring, the ten
// function-key texts and the define table, from one run to the next. Layout (16-bit words
// little-endian): ring head, tail and valid flag; the 1400 ring bytes; 10 key texts and 32
// define texts, each ended by a NUL, together at most 4096 bytes. A reset of the symbol store
// keeps the same state in memory (CaptureState / RestoreState).
#include <cstdint>

namespace engine {

constexpr uint32_t kStateHeaderBytes = 6;
constexpr uint32_t kStateTextsOffset = 1406;
constexpr uint32_t kStateTextsBytes = 4096;
constexpr uint32_t kStateImageBytes = kStateTextsOffset + kStateTextsBytes;
constexpr uint32_t kStateFileMinimum = 1400;  // a shorter file is deleted
constexpr int kFunctionKeyTexts = 10;
constexpr int kStateDefineTexts = 32;

struct StateImage {
  uint8_t Bytes[kStateImageBytes] = {};
  uint32_t Length = 0;
};

void LoadStateFile();
void SaveStateFile();

// The state in the file's layout; texts that would pass 4096 bytes are written empty.
void BuildStateImage(StateImage& image);
// Takes the state from the file's bytes: false when they are damaged, after the history and
// the key texts have been cleared.
bool TakeStateImage(const uint8_t* bytes, uint32_t length);

// Around a reset of the symbol store, which holds the key and define texts.
void CaptureState(StateImage& image);
void RestoreState(const StateImage& image);

// The key texts and the define table name texts of the symbol store: forgotten when it is
// emptied.
void ForgetStoreTexts();

// Stores a function key's text (0 to 9) in the symbol store; null or "" clears it. False when
// the store is full.
bool SetFunctionKeyText(int key, const char* text);

}  // namespace engine
