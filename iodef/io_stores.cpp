// The reader's paged stores (nodes, fields, value names) and its text pool. Pages come from
// the program model's block pool when a record on them is first used and stay for the next
// load; a full store is a syntax error at the line being read.
#include <cstring>

#include "iodef/io_lexer.h"
#include "iodef/io_reader.h"
#include "program/symbol_store.h"

namespace iodef {

IoReaderWords Io;
IoStoreWords IoStores;

namespace {

// The page of a record, taken from the block pool on first use; null when the table or the
// pool is full.
uint8_t* Page(uint8_t** table, uint32_t page) {
  if (page >= kIoMaxPages) return nullptr;
  if (!table[page]) table[page] = static_cast<uint8_t*>(program::AllocStorePage());
  return table[page];
}

template <typename T>
T* Record(uint8_t** table, uint32_t n, uint32_t perPage, bool create) {
  const uint32_t page = n / perPage;
  if (page >= kIoMaxPages) return nullptr;
  uint8_t* p = create ? Page(table, page) : table[page];
  return p ? reinterpret_cast<T*>(p + (n % perPage) * sizeof(T)) : nullptr;
}

}  // namespace

void IoSetError(uint16_t code, uint16_t value) {
  if (Io.Error) return;
  Io.Error = code;
  Io.ErrorValue = value;
  Io.ErrorLine = Io.Parsing ? IoLex.TokenLine : 0;
}

void IoResetStores() {
  IoStores.NextNode = 1;
  IoStores.HighestNode = 0;
  IoStores.PoolPage = IoStores.PoolOffset = 0;
  IoStores.MarkPage = IoStores.MarkOffset = 0;
  Io.FieldCount = Io.ValueNameCount = 0;
  Io.CurrentNode = 0;
  Io.CurrentItem = IoNode{};
}

uint16_t IoNewNode() {
  const uint16_t id = IoStores.NextNode;
  IoNode* node = id == 0 ? nullptr : Record<IoNode>(IoStores.NodePages, id, kNodesPerPage, true);
  if (!node) {
    IoSetError(kIoErrSyntax, 0);
    return 0;
  }
  *node = IoNode{};
  node->collapsed = 1;
  IoStores.NextNode = static_cast<uint16_t>(id + 1);  // after the last page the id is refused
  IoStores.HighestNode = id;
  return id;
}

IoField* IoNewField(uint32_t n) {
  IoField* f = Record<IoField>(IoStores.FieldPages, n, kFieldsPerPage, true);
  if (!f) {
    IoSetError(kIoErrSyntax, 0);
    return nullptr;
  }
  *f = IoField{};
  return f;
}

IoValueName* IoNewValueName(uint32_t n) {
  IoValueName* v = Record<IoValueName>(IoStores.ValueNamePages, n, kValueNamesPerPage, true);
  if (!v) {
    IoSetError(kIoErrSyntax, 0);
    return nullptr;
  }
  *v = IoValueName{};
  return v;
}

uint32_t IoStoreString(const char* text, size_t length) {
  if (length + 1 > kIoPageBytes) {
    IoSetError(kIoErrSyntax, 0);
    return 0;
  }
  if (IoStores.PoolOffset + length + 1 > kIoPageBytes) {
    ++IoStores.PoolPage;
    IoStores.PoolOffset = 0;
  }
  uint8_t* page = Page(IoStores.PoolPages, IoStores.PoolPage);
  if (!page) {
    IoSetError(kIoErrSyntax, 0);
    return 0;
  }
  std::memcpy(page + IoStores.PoolOffset, text, length);
  page[IoStores.PoolOffset + length] = 0;
  const uint32_t handle = IoStores.PoolPage << 16 | IoStores.PoolOffset;
  IoStores.PoolOffset += static_cast<uint32_t>(length + 1);
  return handle;
}

void IoMarkPool() {
  IoStores.MarkPage = IoStores.PoolPage;
  IoStores.MarkOffset = IoStores.PoolOffset;
}

void IoRewindPool() {
  IoStores.PoolPage = IoStores.MarkPage;
  IoStores.PoolOffset = IoStores.MarkOffset;
}

IoNode* IoNodeRecord(uint32_t id) {
  if (id == 0 || id >= IoStores.NextNode) return nullptr;
  return Record<IoNode>(IoStores.NodePages, id, kNodesPerPage, false);
}

IoField* IoFieldRecord(uint32_t index) {
  if (index >= Io.FieldCount) return nullptr;
  return Record<IoField>(IoStores.FieldPages, index, kFieldsPerPage, false);
}

IoValueName* IoValueNameRecord(uint32_t index) {
  if (index >= Io.ValueNameCount) return nullptr;
  return Record<IoValueName>(IoStores.ValueNamePages, index, kValueNamesPerPage, false);
}

char* IoFetchString(uint32_t handle, char* buffer, size_t size) {
  if (size == 0) return buffer;
  buffer[0] = 0;
  const uint32_t page = handle >> 16, offset = handle & 0xFFFF;
  if (page >= kIoMaxPages || !IoStores.PoolPages[page] || offset >= kIoPageBytes) return buffer;
  const char* text = reinterpret_cast<const char*>(IoStores.PoolPages[page]) + offset;
  size_t n = 0;
  while (n + 1 < size && offset + n < kIoPageBytes && text[n]) {
    buffer[n] = text[n];
    ++n;
  }
  buffer[n] = 0;
  return buffer;
}

}  // namespace iodef
