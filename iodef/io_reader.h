#pragma once
// The I/O definition reader: it preprocesses the board's definition file, builds the tree of
// items in a first pass, and on demand builds the fields and value names of one item (the
// current item) in a second pass over that item alone. Records live in 32 KB pages of the
// program model's block pool; texts in a pool of such pages, addressed by handles
// (page * 65536 + offset). The first error is kept until the next load; while it is set every
// step returns at once.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "iodef/io_records.h"

namespace iodef {

constexpr uint32_t kMaxVisibleLines = 10000;
constexpr uint16_t kMaxGroupDepth = 64;        // deeper nesting of groups is a syntax error
constexpr uint32_t kStringRegisterSize = 256;

struct IoReaderWords {
  uint16_t Error = 0, ErrorValue = 0, ErrorLine = 0;
  bool FirstPass = false;
  bool Parsing = false;    // errors note their line only while set
  intptr_t File = -1;      // the preprocessed file
  uint16_t Root = 1;
  // Second pass: the item, its field and value-name counts, and the row counter.
  uint16_t CurrentNode = 0;
  IoNode CurrentItem = {};
  uint16_t FieldCount = 0, ValueNameCount = 0;
  uint16_t Row = 0;
  char StringRegister[kStringRegisterSize] = "12345678";
};
extern IoReaderWords Io;

struct IoStoreWords {
  uint8_t* NodePages[kIoMaxPages] = {};
  uint8_t* FieldPages[kIoMaxPages] = {};
  uint8_t* ValueNamePages[kIoMaxPages] = {};
  uint8_t* PoolPages[kIoMaxPages] = {};
  uint16_t NextNode = 1;     // the next free node id
  uint16_t HighestNode = 0;  // the highest node id used by the last load
  uint32_t PoolPage = 0, PoolOffset = 0;  // where the next text goes
  uint32_t MarkPage = 0, MarkOffset = 0;  // the pool's position after the first pass
  // The pages' contents while the block pool is reset (tables in the order above).
  std::vector<std::vector<uint8_t>> Saved[4];
};
extern IoStoreWords IoStores;

// Records the first error: code, value (the missing character of error 5), and the line of
// the current token while parsing.
void IoSetError(uint16_t code, uint16_t value);

// Stores.
void IoResetStores();
// A new node (cleared, collapsed); 0 with error 3 when the store is full.
uint16_t IoNewNode();
// The record of field or value name n in the second pass, cleared on first use; null with
// error 3 when the store is full.
IoField* IoNewField(uint32_t n);
IoValueName* IoNewValueName(uint32_t n);
// A text into the pool (length bytes and a NUL); its handle, or 0 with error 3 when full.
uint32_t IoStoreString(const char* text, size_t length);
void IoMarkPool();
void IoRewindPool();

// Loading and the passes.
int IoLoad();
void IoFirstPass();
int IoOpenItem(uint32_t lineOrId, int byId);

// The tree.
uint16_t IoLineToNode(uint32_t line);
uint32_t IoNodeToLine(uint32_t id);
uint32_t IoVisibleLines();
uint32_t IoExpandAt(uint32_t line);
uint32_t IoCollapseAt(uint32_t line);
IoNode* IoNodeAt(uint32_t line, uint16_t* id);
IoNode* IoNodeRecord(uint32_t id);
IoField* IoFieldRecord(uint32_t index);
IoValueName* IoValueNameRecord(uint32_t index);
char* IoFetchString(uint32_t handle, char* buffer, size_t size);
uint16_t IoGetError(uint16_t* value, uint16_t* line);

// Help texts: start at a help position, then one string a call into buffer (size bytes with
// its NUL); 1 when it was the last (or on error), 0 when another follows.
void IoHelpStart(uint32_t position);
int IoHelpNextLine(char* buffer, size_t size);

// Evaluates text with the engine's number parser: radix 16 hexadecimal, any other decimal.
// 0 and the value, or 1 when the text does not parse.
int IoParseNumber(const char* text, int radix, uint32_t* value);

// The string register of text layout items (no target access).
int IoGetStringRegister(int ignored, char* buffer, size_t size);
int IoSetStringRegister(int ignored, const char* buffer);

}  // namespace iodef
