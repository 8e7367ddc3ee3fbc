// The engine's blocks kept from one engine to the next (engine_reset.h).
#include <sanitizer/asan_interface.h>

#include <cstdlib>
#include <cstring>

#include "engine/host_services.h"
#include "tests/fuzz/engine_reset.h"

namespace fuzz {
namespace {

// Every block handed out, with its size and whether an engine holds it. Plain words with no
// destructor: the blocks stay reachable until the process ends, for the leak check at exit.
struct EngineBlockWords {
  struct Kept {
    void* block;
    size_t bytes;
    bool held;
  };
  Kept kept[32];
  size_t count = 0;
};
EngineBlockWords EngineBlocks;
constexpr size_t kMaxKept = sizeof EngineBlocks.kept / sizeof EngineBlocks.kept[0];

void* TakeEngineBlock(size_t bytes) {
  for (size_t i = 0; i < EngineBlocks.count; ++i) {
    auto& k = EngineBlocks.kept[i];
    if (k.held || k.bytes != bytes) continue;
    k.held = true;
    ASAN_UNPOISON_MEMORY_REGION(k.block, bytes);
    std::memset(k.block, 0, bytes);
    return k.block;
  }
  // A size not seen before, while there is room: kept from now on. Beyond the room the system
  // serves it and takes it back.
  if (EngineBlocks.count == kMaxKept || bytes == 0) return nullptr;
  void* block = std::calloc(bytes, 1);
  if (block) EngineBlocks.kept[EngineBlocks.count++] = {block, bytes, true};
  return block;
}

bool GiveEngineBlock(void* block) {
  for (size_t i = 0; i < EngineBlocks.count; ++i) {
    auto& k = EngineBlocks.kept[i];
    if (k.block != block) continue;
    // A block given twice is the engine's fault: let the sanitizer's free report it.
    if (!k.held) return false;
    k.held = false;
    ASAN_POISON_MEMORY_REGION(block, k.bytes);
    return true;
  }
  return false;
}

}  // namespace

void KeepEngineBlocks() {
  engine::MemBlockSource.take = TakeEngineBlock;
  engine::MemBlockSource.give = GiveEngineBlock;
}

}  // namespace fuzz
