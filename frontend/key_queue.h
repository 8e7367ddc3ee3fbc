#pragma once
// Input for the engine that waits its turn: each key, character or window event goes into the
// engine's input words only once the engine has taken the one before, in the order they came.
#include <cstddef>
#include <cstdint>
#include <deque>

namespace frontend {

struct EngineKey {
  uint16_t character = 0;
  uint16_t key = 0;
  uint16_t modifiers = 0;
};

class EngineKeyQueue {
 public:
  void Post(const EngineKey& k);
  bool Empty() const { return keys_.empty(); }
  std::size_t Size() const { return keys_.size(); }
  void Clear() { keys_.clear(); }
  // Moves the next key into the engine's input words when they are free; true when it did.
  bool Feed();

  static constexpr std::size_t kLimit = 256;  // keys beyond it (a stuck engine) are dropped

 private:
  std::deque<EngineKey> keys_;
};

// The one queue of the program.
EngineKeyQueue& EngineKeys();
// True while the engine has not taken the input in its words.
bool EngineInputBusy();

}  // namespace frontend
