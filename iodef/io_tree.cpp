// The tree of items as the window shows it: display lines in order, with the items of an
// expanded group after it; expanding, collapsing and finding a node's line.
#include "iodef/io_reader.h"

namespace iodef {

namespace {

constexpr uint32_t kMaxNodes = kIoMaxPages * kNodesPerPage;

// Visits the nodes in display order; visit(id, line) returns true to stop there. Returns the
// node it stopped at, 0 when the walk ended.
template <typename Visit>
uint16_t WalkLines(Visit visit) {
  uint16_t groups[kMaxGroupDepth + 1];
  int open = 0;
  uint32_t line = 0;
  uint16_t id = Io.Root;
  for (uint32_t steps = 0; id != 0 && steps < kMaxNodes; ++steps) {
    const IoNode* n = IoNodeRecord(id);
    if (!n) break;
    if (visit(id, ++line)) return id;
    if ((n->flags & kNodeGroup) && n->collapsed == 0 && n->child != 0 && open <= kMaxGroupDepth) {
      groups[open++] = id;
      id = n->child;
      continue;
    }
    id = n->next;
    while (id == 0 && open > 0) {
      const IoNode* g = IoNodeRecord(groups[--open]);
      id = g ? g->next : 0;
    }
  }
  return 0;
}

}  // namespace

uint32_t IoVisibleLines() {
  if (Io.Error) return 0;
  uint32_t count = 0;
  WalkLines([&](uint16_t, uint32_t line) {
    count = line;
    return line >= kMaxVisibleLines;
  });
  return count;
}

uint16_t IoLineToNode(uint32_t line) {
  if (line == 0) return 0;
  return WalkLines([line](uint16_t, uint32_t at) { return at == line; });
}

uint32_t IoNodeToLine(uint32_t id) {
  if (!IoNodeRecord(id)) return 0;
  // Every group that encloses the node opens: walking back, a node whose next item is not
  // the one just left is its group.
  uint32_t from = id;
  for (uint32_t steps = 0; steps < kMaxNodes; ++steps) {
    const IoNode* n = IoNodeRecord(from);
    IoNode* back = n ? IoNodeRecord(n->back) : nullptr;
    if (!back) break;
    if (back->next != from) back->collapsed = 0;
    from = n->back;
  }
  uint32_t found = 0;
  WalkLines([&](uint16_t at, uint32_t line) {
    if (at != id) return false;
    found = line;
    return true;
  });
  return found;
}

uint32_t IoExpandAt(uint32_t line) {
  if (IoNode* n = IoNodeRecord(IoLineToNode(line))) n->collapsed = 0;
  return IoVisibleLines();
}

uint32_t IoCollapseAt(uint32_t line) {
  if (IoNode* n = IoNodeRecord(IoLineToNode(line))) n->collapsed = 1;
  return IoVisibleLines();
}

IoNode* IoNodeAt(uint32_t line, uint16_t* id) {
  const uint16_t at = IoLineToNode(line);
  if (id) *id = at;
  return IoNodeRecord(at);
}

uint16_t IoGetError(uint16_t* value, uint16_t* line) {
  if (value) *value = Io.ErrorValue;
  if (line) *line = Io.ErrorLine;
  return Io.Error;
}

}  // namespace iodef
