// The type slot table: one TextHandle per type record, in pages of 8192 slots.
#include "program/symbol_store.h"

namespace program {

uint32_t* TypeSlot(uint32_t type) {
  if (type < kFirstTypeRecord) return nullptr;
  uint32_t slot = type - kFirstTypeRecord;
  if (slot >= Store.TypeCount) return nullptr;
  uint32_t page = slot / kTypeSlotsPerPage;
  if (page >= Store.TypePageCount) return nullptr;
  return &Store.TypePages[page][slot % kTypeSlotsPerPage];
}

TextHandle TypeRecordHandle(uint32_t type) {
  uint32_t* slot = TypeSlot(type);
  return slot ? *slot : 0;
}

int GrowTypeTable() {
  if (Store.TypePageCount >= Store.TypePageLimit) return 1;
  auto* page = static_cast<uint32_t*>(AllocStorePage());
  if (!page) return 1;
  Store.TypePages[Store.TypePageCount++] = page;
  Store.TypePageOffset = 0;
  return 0;
}

}  // namespace program
