#pragma once
// The register the detail pane shows, read from and written to the target, and the tree as
// the window's labels and navigation see it.
#include <cstddef>
#include <cstdint>

#include "iodef/io_records.h"

namespace iodef {

constexpr uint16_t kStateShowTitles = 0x8000;  // IoStateWord: labels show titles, not names

struct IoViewWords {
  IoNode IoCurrentRegister = {};  // the front end's copy of the register's node
  uint16_t IoStateWord = 0;
};
extern IoViewWords IoView;

// Reads the current register (address2 when it has two addresses), unless it is not read
// periodically. A read that does not take place marks the value stale.
void IoReadRegister();
// Reads once even a register that is not read periodically; stale only when the read failed.
void IoRefreshRegister();
// Writes the value to address1 (and address2 when there are two); with one address the value
// is read back.
void IoWriteRegister();

// The tree row of a node (mode 0), or a heading form of the detail pane (modes 1 and 2), in
// destination of size bytes; empty when the node does not exist.
char* FormatIoNodeLabel(uint32_t id, char* destination, size_t size, int mode);
uint16_t IoNodeChild(uint32_t id);
// The enclosing group (0 at the top level) and, in index, the items before the node.
uint16_t IoNodeParent(uint32_t id, uint32_t* index);
// The node n items further on in the same list; 0 when the list ends first.
uint16_t IoNodeNext(uint32_t id, uint32_t n);

}  // namespace iodef
