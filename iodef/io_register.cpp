/*
 * Reads and writes the register held in IoView.IoCurrentRegister, and walks the item tree for
 * labels and navigation. The register functions share that one copy: its addresses, size and flags
 * must be set before a call, and results come back in its value and flags. The tree functions look
 * up each node by id through IoDefNode, and a null node ends their walk.
 */
#include "iodef/io_register.h"

#include <cstring>
#include <string>

#include "iodef/bounded_copy.h"
#include "iodef/iodef_interface.h"

namespace iodef {

IoViewWords IoView;

namespace {

constexpr uint32_t kMaxSteps = 0x10000;  // longer than any list

void MarkStale(bool stale) {
  IoNode& r = IoView.IoCurrentRegister;
  r.flags = static_cast<uint16_t>(stale ? r.flags | kNodeStale : r.flags & ~kNodeStale);
}

}  // namespace

void IoReadRegister() {
  IoNode& r = IoView.IoCurrentRegister;
  if (r.flags & kNodeNotRead) return;
  bool done = false;
  const uint32_t value = IoDefReadIo((r.flags & kNodeTwoAddresses) ? r.address2 : r.address1, r.size, &done);
  if (done) r.value = value;
  MarkStale(!done);
}

// IoReadRegister returns at once while kNodeNotRead is set, so the flag is cleared for one read;
// the earlier flags then come back, with only the stale bit taken from the new read.
void IoRefreshRegister() {
  IoNode& r = IoView.IoCurrentRegister;
  const uint16_t before = r.flags;
  r.flags = static_cast<uint16_t>(r.flags & ~kNodeNotRead);
  IoReadRegister();
  const bool stale = (r.flags & kNodeStale) != 0;
  r.flags = static_cast<uint16_t>(before & ~kNodeStale);
  MarkStale(stale);
}

void IoWriteRegister() {
  IoNode& r = IoView.IoCurrentRegister;
  IoDefWriteIo(r.address1, r.value, r.size);
  if (r.flags & kNodeTwoAddresses) {
    IoDefWriteIo(r.address2, r.value, r.size);
    return;
  }
  bool done = false;
  const uint32_t value = IoDefReadIo(r.address1, r.size, &done);
  if (done) r.value = value;
  MarkStale(!done);
}

char* FormatIoNodeLabel(uint32_t id, char* destination, size_t size, int mode) {
  CopyBounded(destination, size, "");
  const IoNode* n = IoDefNode(id);
  if (!n) return destination;
  char text[kIoDefStringSize];
  IoDefString((IoView.IoStateWord & kStateShowTitles) ? n->title : n->name, text, sizeof text);
  // For a group at depth 2 in mode 0, start is 7: the sign goes in column 5, the help star in
  // column 4 and the text at 7. Without a sign the star is in column 6.
  const size_t start = 3 + (mode == 0 ? 2u * n->depth : 0u);
  std::string label(start, ' ');
  size_t markColumn = start - 1;
  if (mode != 2 && (n->flags & kNodeGroup)) {
    label[start - 2] = (mode == 1 || n->collapsed) ? '+' : '-';
    markColumn = start - 3;
  }
  if (mode == 0 && n->helpPosition != 0) label[markColumn] = '*';
  label += text;
  CopyBounded(destination, size, label.c_str());
  return destination;
}

uint16_t IoNodeChild(uint32_t id) {
  const IoNode* n = IoDefNode(id);
  return n ? n->child : 0;
}

uint16_t IoNodeParent(uint32_t id, uint32_t* index) {
  uint32_t before = 0;
  uint32_t from = id;
  uint16_t group = 0;
  // A first child's back link names its group, a later item's the item before it; back->child
  // tells the two apart. The third item of a group gives index 2.
  for (uint32_t steps = 0; steps < kMaxSteps; ++steps) {
    const IoNode* n = IoDefNode(from);
    const IoNode* back = n ? IoDefNode(n->back) : nullptr;
    if (!back) break;
    if (back->child == from) {
      group = n->back;
      break;
    }
    ++before;
    from = n->back;
  }
  if (index) *index = before;
  return group;
}

// With n 0 the node itself comes back, if it exists.
uint16_t IoNodeNext(uint32_t id, uint32_t n) {
  uint32_t at = id;
  for (uint32_t i = 0; i < n && i < kMaxSteps; ++i) {
    const IoNode* node = IoDefNode(at);
    if (!node) return 0;
    at = node->next;
  }
  return IoDefNode(at) ? static_cast<uint16_t>(at) : 0;
}

}  // namespace iodef
