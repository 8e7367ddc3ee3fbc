/*
 * Queues input for the engine and hands it on one entry at a time, waiting until the engine's
 * character and key words are both zero again.
 */
#include "frontend/key_queue.h"

#include "engine/host_services.h"

namespace frontend {

void EngineKeyQueue::Post(const EngineKey& k) {
  // A full queue drops the newcomer and keeps the older entries.
  if (keys_.size() < kLimit) keys_.push_back(k);
}

bool EngineInputBusy() {
  const engine::EngineInputWords& in = engine::Hs.EngineInput;
  return in.Char != 0 || in.Key != 0;
}

bool EngineKeyQueue::Feed() {
  if (keys_.empty() || EngineInputBusy()) return false;
  EngineKey k = keys_.front();
  keys_.pop_front();
  engine::Hs.EngineInput.Char = k.character;
  engine::Hs.EngineInput.Key = k.key;
  engine::Hs.EngineInput.Modifiers = k.modifiers;
  return true;
}

EngineKeyQueue& EngineKeys() {
  static EngineKeyQueue queue;
  return queue;
}

}  // namespace frontend
