// The symbol store's blocks kept from one input to the next (board_session.h).
#include <sanitizer/asan_interface.h>

#include <cstdlib>
#include <cstring>

#include "program/symbol_store.h"
#include "tests/fuzz/board_session.h"

namespace fuzz {
namespace {

// A ring of the blocks given back, oldest first, with the bytes to clear. Plain words with no
// destructor: the blocks stay reachable until the process ends, for the leak check at exit.
struct BlockPoolWords {
  struct Given {
    void* block;
    uint32_t used;
  };
  Given ring[program::kMaxBlocks + 8];
  size_t first = 0, count = 0;
};
BlockPoolWords BlockPool;
constexpr size_t kRingSize = sizeof BlockPool.ring / sizeof BlockPool.ring[0];
constexpr size_t kBlocksResting = 2;

void* TakeBlock() {
  if (BlockPool.count <= kBlocksResting) return std::calloc(program::kBlockBytes, 1);
  const auto [block, used] = BlockPool.ring[BlockPool.first];
  BlockPool.first = (BlockPool.first + 1) % kRingSize;
  --BlockPool.count;
  ASAN_UNPOISON_MEMORY_REGION(block, used);
  std::memset(block, 0, used);
  return block;
}

void GiveBlock(void* block, uint32_t used) {
  // The store never holds more blocks than the ring, and the ring is emptied down to the
  // resting ones before the store takes more.
  if (BlockPool.count == kRingSize) std::abort();
  ASAN_POISON_MEMORY_REGION(block, used);
  BlockPool.ring[(BlockPool.first + BlockPool.count++) % kRingSize] = {block, used};
}

}  // namespace

void KeepAreaBlocks() {
  program::AreaBlockSource.take = TakeBlock;
  program::AreaBlockSource.give = GiveBlock;
}

}  // namespace fuzz
