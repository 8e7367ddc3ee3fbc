// The grammar of the I/O definition file. The first pass reads the whole file and makes a
// node for every item (name, title, attributes, help position); the second pass reads one
// register or text layout item again from its name and builds its fields and value names.
//
//   file     : list END
//   list     : item { item }                 (another item only after '$' or a NAME)
//   item     : (group | register | layout) [ "help" '=' STRING { ',' STRING } ';' ]
//   group    : '$' NAME ':' STRING '=' '{' list '}' ';'
//   register : NAME ':' STRING '=' '{' { attribute ';' } '}' ',' '{' { field } '}' ';'
//   layout   : '%' NAME ':' STRING '=' '{' { entry [','] } '}' ';'
#include <algorithm>
#include <cstring>

#include "iodef/io_lexer.h"
#include "iodef/io_reader.h"
#include "target/board_config.h"

using namespace target;

namespace iodef {

namespace {

constexpr uint16_t kFirstFieldRow = 4;
constexpr uint16_t kHelpColumn = 6;
constexpr uint16_t kItemHelpRow = 3;
constexpr uint32_t kTitleBlockSize = 132;
constexpr uint32_t kFormatSize = kTokenTextSize + 4;
constexpr uint32_t kMaxWidthDigits = 3;

int Tok() { return IoLex.Token; }
void Next() { IoNextToken(); }
bool Failed() { return Io.Error != 0; }
// Node attributes are stored by the first pass, fields and value names by the second.
bool FirstPass() { return Io.FirstPass; }
bool SecondPass() { return !Io.FirstPass; }

bool Syntax() {
  IoSetError(kIoErrSyntax, 0);
  return false;
}

// The character the grammar names here, then the next token (unless advance is false: the
// second pass stops at the item's last ';').
bool Expect(int ch, bool advance = true) {
  if (Failed()) return false;
  if (Tok() != ch) {
    IoSetError(kIoErrMissing, static_cast<uint16_t>(ch));
    return false;
  }
  if (advance) Next();
  return true;
}

bool Want(int token) { return !Failed() && (Tok() == token || Syntax()); }

uint32_t StoreToken() { return IoStoreString(IoLex.TokenText, IoLex.TokenLength); }

IoNode* Node(uint16_t id) { return IoNodeRecord(id); }

// NAME ':' STRING '=' '{' of an item; the name and title are stored in the first pass.
bool ItemHead(uint16_t id, uint16_t depth) {
  if (!Want(kTokName)) return false;
  if (FirstPass()) {
    const uint32_t name = StoreToken();
    Node(id)->name = name;
    Node(id)->depth = depth;
  }
  Next();
  if (!Expect(':') || !Want(kTokString)) return false;
  if (FirstPass()) {
    const uint32_t title = StoreToken();
    Node(id)->title = title;
  }
  Next();
  return Expect('=') && Expect('{');
}

// '(' bit { ',' bit } ')' with bit: NUMBER ['-' NUMBER]. Bits past 31 drop out.
uint32_t ParseBits() {
  uint32_t mask = 0;
  if (!Expect('(')) return 0;
  for (;;) {
    if (!Want(kTokNumber)) return 0;
    uint32_t low = IoLex.TokenValue, high = low;
    Next();
    if (Tok() == '-') {
      Next();
      if (!Want(kTokNumber)) return 0;
      high = IoLex.TokenValue;
      Next();
      if (high < low) std::swap(low, high);
    }
    if (low <= 31) {
      const uint32_t top = std::min<uint32_t>(high, 31);
      const uint32_t upper = top == 31 ? 0xFFFFFFFFu : (1u << (top + 1)) - 1;
      mask |= upper & ~((1u << low) - 1);
    }
    if (Tok() == ')') {
      Next();
      return mask;
    }
    if (!Expect(',')) return 0;
  }
}

// A display format takes one integer conversion (flags, width of up to three digits, an
// optional 'l', then d, u, x, X or o; "%%" is a percent sign). It is stored with the 'l'
// the value's width needs, and x written as X. False for any other text.
bool MakeDisplayFormat(const char* text, char* out) {
  int conversions = 0;
  size_t n = 0;
  for (const char* p = text; *p;) {
    if (*p != '%') {
      out[n++] = *p++;
      continue;
    }
    if (p[1] == '%') {
      out[n++] = *p++;
      out[n++] = *p++;
      continue;
    }
    out[n++] = *p++;
    while (*p && std::strchr("-+ #0", *p)) out[n++] = *p++;
    for (uint32_t digits = 0; *p >= '0' && *p <= '9'; ++digits) {
      if (digits == kMaxWidthDigits) return false;
      out[n++] = *p++;
    }
    if (*p == 'l') ++p;
    if (!*p || !std::strchr("duxXo", *p)) return false;
    out[n++] = 'l';
    out[n++] = *p == 'x' ? 'X' : *p;
    ++p;
    ++conversions;
  }
  out[n] = 0;
  return conversions == 1;
}

// "help" '=' STRING { ',' STRING } ';' after an item or a field: its position, width and
// line count. A missing ',' between strings is error missingComma (3 after an item).
bool ParseHelp(uint32_t& position, uint16_t& width, uint16_t& lines, bool fieldHelp) {
  Next();
  if (!Expect('=') || !Want(kTokString)) return false;
  position = IoLex.SearchStart;
  width = static_cast<uint16_t>(IoLex.TokenLength);
  lines = 1;
  Next();
  while (!Failed() && Tok() != ';') {
    if (Tok() != ',') return fieldHelp ? Expect(',') : Syntax();
    Next();
    if (!Want(kTokString)) return false;
    width = std::max<uint16_t>(width, static_cast<uint16_t>(IoLex.TokenLength));
    ++lines;
    Next();
  }
  if (Failed()) return false;
  Next();
  return true;
}

bool ParseAttribute(uint16_t id) {
  const bool store = FirstPass();  // the second pass only reads them
  IoNode* n = Node(id);
  switch (Tok()) {
    case kTokDefault:
      Next();
      if (!Want(kTokNumber)) return false;
      if (store) n->value = IoLex.TokenValue;
      Next();
      return true;
    case kTokRead:
    case kTokWrite: Next(); return true;
    case kTokSize: {
      Next();
      const int t = Tok();
      if (t != kTokByte && t != kTokWord && t != kTokLong) return Syntax();
      if (store) n->size = t == kTokByte ? 1 : t == kTokWord ? 2 : 4;
      Next();
      return true;
    }
    case kTokValid: {
      Next();
      if (!Want(kTokNumber)) return false;
      const uint32_t first = IoLex.TokenValue;
      Next();
      if (Tok() == ':') {
        Next();
        if (!Want(kTokName)) return false;
        if (IoLex.TokenText[0] != 'N' && IoLex.TokenText[0] != 'n') return Syntax();
        if (store) n->flags |= kNodeNotRead | kNodeStale;
        Next();
      }
      if (!Expect(',') || !Want(kTokNumber)) return false;
      if (store) {
        n->valid1 = first;
        n->valid2 = IoLex.TokenValue;
      }
      Next();
      return true;
    }
    case kTokAddress:
    case kTokOffset: {
      const bool offset = Tok() == kTokOffset;
      Next();
      if (!Want(kTokNumber)) return false;
      const uint32_t base = offset && BoardConfig.BasePio.given ? BoardConfig.BasePio.value : 0;
      if (store) n->address1 = IoLex.TokenValue | base;
      Next();
      if (Tok() == ',') {
        Next();
        if (!Want(kTokNumber)) return false;
        if (store) {
          n->address2 = IoLex.TokenValue;
          n->flags |= kNodeTwoAddresses;
        }
        Next();
      }
      return true;
    }
    default: return Syntax();
  }
}

void GrowNameExcess(uint16_t id, size_t nameLength) {
  if (FirstPass()) return;
  IoNode* n = Node(id);
  if (nameLength + 5 > 20 && nameLength + 5 - 20 > n->nameExcess) n->nameExcess = static_cast<uint16_t>(nameLength + 5 - 20);
}

// The record of the field about to be read: taken (and cleared) before its entry is read,
// so that a full store names the entry's line. Null in the first pass, and on error.
bool TakeField(IoField*& slot) {
  slot = nullptr;
  if (FirstPass()) return true;
  slot = IoNewField(Io.FieldCount);
  return slot != nullptr;
}

// The field just read is complete: into its record, and on to the next row.
bool KeepField(IoField* slot, const IoField& f) {
  if (slot) *slot = f;
  ++Io.FieldCount;
  ++Io.Row;
  return true;
}

// The head of both field kinds, bits STRING '=': the mask, the name and the row.
bool ParseFieldHead(uint16_t id, IoField& f) {
  f.mask = ParseBits();
  if (!Want(kTokString)) return false;
  if (SecondPass()) f.name = StoreToken();
  GrowNameExcess(id, IoLex.TokenLength);
  f.row = Io.Row;
  Next();
  return Expect('=');
}

// "flag" [':' NAME] bits STRING '=' { title } NUMBER ':' STRING { ',' { title } NUMBER ':' STRING } ';'
bool ParseFlagField(uint16_t id) {
  IoField* slot;
  if (!TakeField(slot)) return false;
  IoField f{};
  f.kind = kFieldFlag;
  Next();
  if (Tok() == ':') {
    Next();
    if (!Want(kTokName)) return false;
    if (IoLex.TokenText[0] != 'S' && IoLex.TokenText[0] != 's') return Syntax();
    f.kind = kFieldFlagS;
    Next();
  }
  if (!ParseFieldHead(id, f)) return false;
  f.firstValue = f.firstValue2 = Io.ValueNameCount;
  uint16_t textOffset = 0;
  uint8_t titles[kTitleBlockSize];
  uint32_t titleBytes = 0;
  bool titled = false;
  for (;;) {
    if (Failed()) return false;
    if (Tok() == kTokTitle) {
      Next();
      if (!Expect(':') || !Want(kTokString)) return false;
      if (!titled) f.titleRow = Io.Row;
      titled = true;
      while (!Failed() && Tok() == kTokString) {
        // Each line is its length byte and text; the block ends with a 0 byte.
        if (titleBytes + 1 + IoLex.TokenLength + 1 > kTitleBlockSize) return Syntax();
        titles[titleBytes++] = static_cast<uint8_t>(IoLex.TokenLength);
        std::memcpy(titles + titleBytes, IoLex.TokenText, IoLex.TokenLength);
        titleBytes += IoLex.TokenLength;
        ++Io.Row;
        Next();
        if (!Expect(',')) return false;
      }
      if (SecondPass()) f.titles = IoStoreString(reinterpret_cast<const char*>(titles), titleBytes);
      f.row = Io.Row;
      continue;
    }
    if (Tok() != kTokNumber) return Syntax();
    const uint32_t value = IoLex.TokenValue;
    Next();
    if (!Expect(':') || !Want(kTokString)) return false;
    IoValueName* v = nullptr;
    if (SecondPass()) {
      v = IoNewValueName(Io.ValueNameCount);
      if (!v) return false;
      v->column = textOffset;
      v->row = Io.Row;
      v->value = value;
      v->text = StoreToken();
    }
    textOffset = static_cast<uint16_t>(textOffset + IoLex.TokenLength + 2);
    Next();
    if (Io.ValueNameCount == 0xFFFF) return Syntax();
    if (Tok() == ';') {
      ++Io.ValueNameCount;
      Next();
      break;
    }
    if (Tok() != ',') return Expect(';');
    if (v) v->next = static_cast<uint16_t>(Io.ValueNameCount + 1);
    ++Io.ValueNameCount;
    Next();
  }
  f.endValue = Io.ValueNameCount;
  return KeepField(slot, f);
}

// "value" bits STRING '=' format { ',' format } ';' with format: ("put" | "get") ':' BRACKET
bool ParseValueField(uint16_t id) {
  IoField* slot;
  if (!TakeField(slot)) return false;
  IoField f{};
  f.kind = kFieldValue;
  Next();
  if (!ParseFieldHead(id, f)) return false;
  for (;;) {
    const int kind = Tok();
    if (kind != kTokPut && kind != kTokGet) return Syntax();
    Next();
    if (!Expect(':') || !Want(kTokBracket)) return false;
    if (kind == kTokPut) {
      char format[kFormatSize];
      if (!MakeDisplayFormat(IoLex.TokenText, format)) return Syntax();
      if (SecondPass()) f.putFormat = IoStoreString(format, std::strlen(format));
    } else if (SecondPass()) {
      f.getFormat = StoreToken();
    }
    Next();
    if (Tok() != ',') break;
    Next();
  }
  if (!Expect(';')) return false;
  return KeepField(slot, f);
}

// Help of the field before it; the first pass takes it anywhere.
bool ParseFieldHelp() {
  if (SecondPass() && Io.FieldCount == 0) return Syntax();
  uint32_t position = 0;
  uint16_t width = 0, lines = 0;
  if (!ParseHelp(position, width, lines, true)) return false;
  if (SecondPass()) {
    IoField* f = IoFieldRecord(Io.FieldCount - 1u);
    f->helpPosition = position;
    f->helpWidth = width;
    f->helpColumn = kHelpColumn;
    f->helpLines = lines;
    f->helpRow = static_cast<uint16_t>(f->row + 1);
  }
  return true;
}

void ParseRegister(uint16_t id, uint16_t depth) {
  if (!ItemHead(id, depth)) return;
  while (!Failed() && Tok() != '}') {
    if (!ParseAttribute(id)) return;
    if (!Expect(';')) return;
  }
  if (!Expect('}') || !Expect(',') || !Expect('{')) return;
  Io.Row = kFirstFieldRow;
  Io.FieldCount = Io.ValueNameCount = 0;
  while (!Failed() && Tok() != '}') {
    switch (Tok()) {
      case kTokFlag: ParseFlagField(id); break;
      case kTokValue: ParseValueField(id); break;
      case kTokHelp: ParseFieldHelp(); break;
      default: Syntax(); break;
    }
  }
  if (!Expect('}') || !Expect(';', FirstPass())) return;
  if (SecondPass()) Node(id)->fieldCount = Io.FieldCount;
}

// Entries: STRING, ("str" | "strd") '(' NUMBER ',' NUMBER ')', "CR"; any other token but
// '}' is skipped.
void ParseLayout(uint16_t id, uint16_t depth) {
  if (!ItemHead(id, depth)) return;
  uint16_t column = 1, row = 0, selected = 0;
  bool haveSelected = false;
  Io.FieldCount = Io.ValueNameCount = 0;
  while (!Failed() && Tok() != '}') {
    IoField f{};
    f.column = column;
    f.row = row;
    IoField* slot = nullptr;
    const int t = Tok();
    if ((t == kTokString || t == kTokStr || t == kTokStrd) && !TakeField(slot)) return;
    switch (t) {
      case kTokEnd: Expect('}'); return;
      case kTokString:
        f.kind = kFieldText;
        if (SecondPass()) f.name = StoreToken();
        f.length = static_cast<uint16_t>(IoLex.TokenLength);
        column = static_cast<uint16_t>(column + f.length);
        Next();
        break;
      case kTokStr:
      case kTokStrd:
        f.kind = Tok() == kTokStr ? kFieldStr : kFieldStrd;
        Next();
        if (!Expect('(') || !Want(kTokNumber)) return;
        f.offset = static_cast<uint16_t>(IoLex.TokenValue);
        Next();
        if (!Expect(',') || !Want(kTokNumber)) return;
        f.length = static_cast<uint16_t>(IoLex.TokenValue);
        Next();
        if (!Expect(')')) return;
        column = static_cast<uint16_t>(column + f.length);
        if (f.kind == kFieldStr && !haveSelected) {
          selected = Io.FieldCount;
          haveSelected = true;
        }
        break;
      case kTokCR:
        column = 1;
        ++row;
        Next();
        continue;
      default: Next(); continue;
    }
    if (slot) *slot = f;
    ++Io.FieldCount;
  }
  if (!Expect('}') || !Expect(';', FirstPass())) return;
  if (SecondPass()) {
    Node(id)->fieldCount = Io.FieldCount;
    Node(id)->selectedField = selected;
  }
}

void ParseList(uint16_t group, uint16_t depth);

void ParseGroup(uint16_t id, uint16_t depth) {
  Next();
  if (!Want(kTokName)) return;
  {
    const uint32_t name = StoreToken();
    Node(id)->name = name;
    Node(id)->flags = kNodeGroup;
  }
  Next();
  if (!Expect(':') || !Want(kTokString)) return;
  {
    const uint32_t title = StoreToken();
    Node(id)->title = title;
    Node(id)->depth = depth;
  }
  Next();
  if (!Expect('=')) return;
  if (depth + 1 >= kMaxGroupDepth) {  // nesting has a limit; the '{' that passes it is refused
    Syntax();
    return;
  }
  if (!Expect('{')) return;
  ParseList(id, static_cast<uint16_t>(depth + 1));
  if (Failed() || Tok() == kTokEnd) return;  // the file may end right after the list
  if (Expect('}')) Expect(';');
}

void ParseList(uint16_t group, uint16_t depth) {
  uint16_t id = IoNewNode();
  if (!id) return;
  if (group) {
    Node(group)->child = id;
    Node(id)->back = group;
  }
  bool first = true;
  for (;;) {
    switch (Tok()) {
      case '$': ParseGroup(id, depth); break;
      case '%':
        Next();
        if (!Want(kTokName)) return;
        Node(id)->flags = kNodeLayout;
        Node(id)->position = IoLex.TokenPosition;
        ParseLayout(id, depth);
        break;
      case kTokName:
        Node(id)->position = IoLex.TokenPosition;
        ParseRegister(id, depth);
        break;
      case kTokEnd:
        IoSetError(first && !group ? kIoErrNoItem : kIoErrSyntax, 0);
        if (Io.Error == kIoErrNoItem) Io.ErrorLine = 0;
        return;
      default: Syntax(); return;
    }
    if (Failed()) return;
    if (Tok() == kTokHelp) {
      uint32_t position = 0;
      uint16_t width = 0, lines = 0;
      if (!ParseHelp(position, width, lines, false)) return;
      IoNode* n = Node(id);
      n->helpPosition = position;
      n->helpWidth = width;
      n->helpLines = lines;
      n->helpColumn = kHelpColumn;
      n->helpRow = kItemHelpRow;
    }
    if (Tok() != '$' && Tok() != kTokName) return;
    const uint16_t next = IoNewNode();
    if (!next) return;
    Node(id)->next = next;
    Node(next)->back = id;
    id = next;
    first = false;
  }
}

}  // namespace

void IoFirstPass() {
  Io.FirstPass = true;
  IoStores.NextNode = 1;
  IoLex.LineStarts.assign(1, 0);
  IoLex.RecordLines = true;
  IoLexStart(0);
  Next();
  Io.Parsing = true;
  ParseList(0, 0);
  if (!Failed() && Tok() != kTokEnd) Syntax();
  Io.Parsing = false;
  IoLex.RecordLines = false;
  IoMarkPool();
  Io.FirstPass = false;
}

int IoOpenItem(uint32_t lineOrId, int byId) {
  if (Io.Error) return -1;
  const uint32_t id = byId ? lineOrId : IoLineToNode(lineOrId);
  IoNode* node = id <= 0xFFFF ? IoNodeRecord(id) : nullptr;
  if (!node || (node->flags & kNodeGroup)) {
    IoSetError(kIoErrInternal, 0);
    return -1;
  }
  Io.CurrentNode = static_cast<uint16_t>(id);
  Io.CurrentItem = *node;
  IoRewindPool();
  IoLexStart(node->position);
  Next();
  Io.Parsing = true;
  Io.FieldCount = Io.ValueNameCount = 0;
  if (node->flags & kNodeLayout)
    ParseLayout(static_cast<uint16_t>(id), node->depth);
  else
    ParseRegister(static_cast<uint16_t>(id), node->depth);
  Io.Parsing = false;
  if (Io.Error) {
    Io.FieldCount = Io.ValueNameCount = 0;
    return -1;
  }
  Io.CurrentItem = *node;
  return 0;
}

}  // namespace iodef
