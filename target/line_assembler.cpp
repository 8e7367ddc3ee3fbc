// Encoding one V830 instruction line: operand tokens, the operand format, and the encode
// handlers, each the inverse of the decode handler with the same index.
#include "target/line_assembler.h"

#include <cctype>
#include <cstring>

#include "engine/engine_words.h"
#include "program/evaluator.h"
#include "target/disassembler_decode.h"

namespace target {

EncoderState Encoder;

namespace {

constexpr int kMnemonicMax = 16;

bool IsBlank(char c) { return c != 0 && static_cast<unsigned char>(c) <= ' '; }
bool IsSymbolChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '\''; }

const char* SkipBlanks(const char* p) {
  while (IsBlank(*p)) ++p;
  return p;
}

// word at text, compared in lower case; a word ending in a letter or digit must not run on
// into one. Returns the text after it, or null.
const char* MatchWord(const char* text, const char* word) {
  size_t n = 0;
  for (; word[n]; ++n) {
    if (std::tolower(static_cast<unsigned char>(text[n])) != word[n]) return nullptr;
  }
  if (n && IsSymbolChar(word[n - 1]) && IsSymbolChar(text[n])) return nullptr;
  return text + n;
}

bool AddToken(char code, uint32_t value) {
  Encoder.Codes[Encoder.OperandCount] = code;
  Encoder.Operands[Encoder.OperandCount] = value;
  ++Encoder.OperandCount;
  Encoder.Codes[Encoder.OperandCount] = 0;
  return true;
}

// An expression up to the next ',', blank, control character or bracket, in command mode.
const char* ParseExpressionToken(const char* p, uint32_t* value) {
  const char* end = p;
  while (*end && static_cast<unsigned char>(*end) > ' ' && *end != ',' && *end != '[' && *end != ']') ++end;
  if (end == p) return nullptr;
  char text[256];
  const size_t n = static_cast<size_t>(end - p);
  if (n >= sizeof text) return nullptr;
  std::memcpy(text, p, n);
  text[n] = 0;
  const uint16_t savedError = engine::Eng.ErrorFlag;
  engine::Eng.ErrorFlag = 0;
  const char* stop = text;
  *value = static_cast<uint32_t>(program::EvalNumber(text, &stop));
  const bool ok = engine::Eng.ErrorFlag == 0 && *stop == 0;
  engine::Eng.ErrorFlag = savedError;
  return ok ? end : nullptr;
}

// The symbol text the disassembler writes after a register, an address or a bracket: blanks,
// one word, and blanks before the next ',' or ']' (or the end). Returns the text after it, or
// p when none stands there.
const char* SkipAnnotation(const char* p) {
  if (!IsBlank(*p)) return p;
  const char* q = SkipBlanks(p);
  if (*q == 0 || *q == ',' || *q == '[' || *q == ']') return p;
  while (*q && !IsBlank(*q)) ++q;
  const char* after = SkipBlanks(q);
  if (*after == 0 || ((*after == ',' || *after == ']') && after != q)) return after;
  return p;
}

// One operand token at p; returns the text after it, or null.
const char* ParseToken(const char* p) {
  const char c = *p;
  if (c == ',' || c == '[' || c == ']') {
    AddToken(c, 0);
    return p + 1;
  }
  if (int reg = LookupRegisterAlias(p); reg >= 0) {
    AddToken('R', static_cast<uint32_t>(reg));
    return p + 2;
  }
  if (const char* after = MatchWord(p, "zero")) {
    AddToken('R', 0);
    return after;
  }
  if (const char* after = MatchWord(p, "fp")) {
    AddToken('R', 29);
    return after;
  }
  for (int n = 0; n < 32; ++n) {
    char name[8] = {};
    const char* upper = SystemRegisterNames[n];
    if (!upper[0]) continue;
    for (int i = 0; upper[i] && i < 7; ++i) name[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(upper[i])));
    if (const char* after = MatchWord(p, name)) {
      AddToken('B', static_cast<uint32_t>(n));
      return after;
    }
  }
  int length = 0;
  if (std::tolower(c) == 's' && std::tolower(p[1]) == 'r') {
    if (int number = ParseRegisterNumber(p + 2, &length); number >= 0) {
      AddToken('B', static_cast<uint32_t>(number));
      return p + 2 + length;
    }
  }
  if (c == 'r' || c == 'R') {
    if (int reg = ParseRegisterNumber(p + 1, &length); reg >= 0) {
      AddToken('R', static_cast<uint32_t>(reg));
      return p + 1 + length;
    }
  }
  if (std::tolower(c) == 'c' && std::tolower(p[1]) == 'p' && std::tolower(p[2]) == 'r') {
    if (int reg = ParseRegisterNumber(p + 3, &length); reg >= 0) {
      AddToken('C', static_cast<uint32_t>(reg));
      return p + 3 + length;
    }
  }
  uint32_t value = 0;
  if (c == '#') {
    if (const char* after = ParseExpressionToken(p + 1, &value)) {
      AddToken('S', value);
      return after;
    }
  }
  if (const char* after = ParseExpressionToken(p, &value)) {
    AddToken('S', value);
    return after;
  }
  return nullptr;
}

// ---- Encode handlers ---------------------------------------------------------------------------

int32_t Signed(uint32_t value) { return static_cast<int32_t>(value); }
bool InRange(uint32_t value, int32_t low, int32_t high) { return Signed(value) >= low && Signed(value) <= high; }

uint16_t Reg1(uint32_t reg) { return static_cast<uint16_t>(reg & 0x1F); }
uint16_t Reg2(uint32_t reg) { return static_cast<uint16_t>((reg & 0x1F) << 5); }

// A 10-bit displacement, as the disassembler lists it (only widened to 16 bits, so FE00 to
// FFFF stand for -512 to -1).
bool Disp10(uint32_t value, uint16_t* field) {
  int32_t v = Signed(value);
  if (value >= 0xFE00 && value <= 0xFFFF) v -= 0x10000;
  if (v < -512 || v > 511) return false;
  *field = static_cast<uint16_t>(v & 0x3FF);
  return true;
}

const OpcodeEntry* EntryNamed(const char* mnemonic, uint16_t format) {
  for (const OpcodeEntry* e = OpcodeTable; e->mask != 0; ++e) {
    if (e->format == format && strnlen(e->mnemonic, sizeof e->mnemonic) == std::strlen(mnemonic) &&
        std::strncmp(e->mnemonic, mnemonic, sizeof e->mnemonic) == 0)
      return e;
  }
  return nullptr;
}

// MOV with a value beyond 5 bits: MOVEA, or MOVHI followed by MOVEA for the low half.
bool EncodeWideMove(uint32_t value, uint32_t reg) {
  EncoderState& e = Encoder;
  if (InRange(value, -32768, 32767)) {
    e.Entry = EntryNamed("MOVEA", 8);
    e.First = static_cast<uint16_t>(0xA000 | Reg2(reg));
    e.Second = static_cast<uint16_t>(value);
  } else {
    e.Entry = EntryNamed("MOVHI", 8);
    const uint32_t high = (value >> 16) + ((value >> 15) & 1);
    e.First = static_cast<uint16_t>(0xBC00 | Reg2(reg));
    e.Second = static_cast<uint16_t>(high);
    if (value & 0xFFFF) {
      e.Extra[0] = static_cast<uint16_t>(0xA000 | Reg2(reg) | Reg1(reg));
      e.Extra[1] = static_cast<uint16_t>(value);
      e.ExtraCount = 2;
    }
  }
  e.ExtIndex = kExt32Bit;
  return e.Entry != nullptr;
}

// The immediate range of a 16-bit immediate form.
bool Imm16InRange(uint16_t match, uint32_t value) {
  switch (match & 0xFC00) {
    case 0xA000:  // MOVEA
    case 0xA400:  // ADDI
      return InRange(value, -32768, 32767);
    case 0xC800:  // MULI
    case 0xD800:  // MACI (listed zero-extended, executed sign-extended)
      return InRange(value, -32768, 65535);
    default:  // ORI ANDI XORI MOVHI
      return value <= 0xFFFF;
  }
}

bool RunEncodeHandler(const OpcodeEntry& entry) {
  EncoderState& e = Encoder;
  const uint32_t* op = e.Operands;
  // The operand values without the punctuation, in format order.
  uint32_t v[3] = {};
  int n = 0;
  for (int i = 0; i < e.OperandCount && n < 3; ++i) {
    if (e.Codes[i] == 'R' || e.Codes[i] == 'B' || e.Codes[i] == 'C' || e.Codes[i] == 'S') v[n++] = op[i];
  }
  uint16_t& f = e.First;
  uint16_t& s = e.Second;
  uint16_t field = 0;
  switch (entry.handler) {
    case 1:
    case 24:
    case 25: return true;
    case 2: f |= Reg1(v[0]) | Reg2(v[1]); return true;
    case 3: f |= Reg1(v[0]); return true;
    case 4:
      if (InRange(v[0], -16, 15)) {
        f |= static_cast<uint16_t>(v[0] & 0x1F) | Reg2(v[1]);
        return true;
      }
      return std::strncmp(entry.mnemonic, "MOV", sizeof entry.mnemonic) == 0 && EncodeWideMove(v[0], v[1]);
    case 5:
      if (v[0] > 31) return false;
      f |= Reg1(v[0]);
      return true;
    case 6: f |= Reg2(v[0]) | Reg1(v[1]); return true;
    case 7: f |= Reg1(v[0]) | Reg2(v[1]); return true;
    case 8: {
      const uint32_t displacement = v[0] - e.Location;
      if (!InRange(displacement, -256, 255)) return false;
      f |= static_cast<uint16_t>((displacement & 0x1FE) | (e.APrefix & 1));
      return true;
    }
    case 9:
      if (!Imm16InRange(entry.match, v[0])) return false;
      s = static_cast<uint16_t>(v[0]);
      f |= Reg1(v[1]) | Reg2(v[2]);
      return true;
    case 10: {
      const uint32_t displacement = (v[0] - e.Location) & ~1u;
      if (!InRange(displacement, -0x2000000, 0x1FFFFFF)) return false;
      f |= static_cast<uint16_t>((displacement >> 16) & 0x3FF);
      s = static_cast<uint16_t>(displacement);
      return true;
    }
    case 11:
      if (!InRange(v[0], -32768, 32767)) return false;
      s = static_cast<uint16_t>(v[0]);
      f |= Reg1(v[1]) | Reg2(v[2]);
      return true;
    case 12:
      if (!InRange(v[1], -32768, 32767)) return false;
      f |= Reg2(v[0]) | Reg1(v[2]);
      s = static_cast<uint16_t>(v[1]);
      return true;
    case 14:
      if (v[0] > 31) return false;
      f |= Reg1(v[0]) | Reg2(v[1]);
      return true;
    case 15: f |= Reg1(v[0]) | Reg2(v[1]); s |= Reg1(v[2]); return true;
    case 16:
      if (!Disp10(v[0], &field)) return false;
      s |= field;
      f |= Reg1(v[1]) | Reg2(v[2]);
      return true;
    case 17:
      if (!Disp10(v[1], &field)) return false;
      f |= Reg2(v[0]) | Reg1(v[2]);
      s |= field;
      return true;
    case 18: s |= Reg1(v[0]); f |= Reg1(v[1]) | Reg2(v[2]); return true;
    case 19:
      if (v[0] > 31) return false;
      s |= Reg1(v[0]);
      f |= Reg1(v[1]) | Reg2(v[2]);
      return true;
    case 20:
      if (!Disp10(v[0], &field)) return false;
      s |= field;
      f |= Reg1(v[1]);
      return true;
    case 21: f |= Reg1(v[0]) | Reg2(v[2]); s |= Reg1(v[1]); return true;
    case 22: f |= Reg2(v[0]); s |= Reg1(v[1]); return true;
    case 23:
      if (v[0] > 0xFFFF) return false;
      s = static_cast<uint16_t>(v[0]);
      f |= Reg1(v[1]) | Reg2(v[2]);
      return true;
    default: return false;
  }
}

// The decoder must read the words back as the entry they were encoded from; a form that an
// earlier entry shadows (a bit-string pattern taking SMACIR.H) is refused.
bool DecodesAsEncoded() {
  const EncoderState& e = Encoder;
  int16_t ext = 0;
  const OpcodeEntry* found = FindOpcodeEntry(e.First, e.Second, &ext);
  const OpcodeEntry* used = e.Entry;
  return found && used && found->match == used->match && found->mask == used->mask && found->ext == used->ext &&
         found->handler == used->handler && found->format == used->format;
}

}  // namespace

int ParseRegisterNumber(const char* text, int* length) {
  if (!std::isdigit(static_cast<unsigned char>(text[0]))) return -1;
  int value = text[0] - '0';
  int n = 1;
  if (std::isdigit(static_cast<unsigned char>(text[1]))) {
    const int two = value * 10 + (text[1] - '0');
    if (two >= 10 && two <= 31) {
      value = two;
      n = 2;
    }
  }
  if (IsSymbolChar(text[n])) return -1;
  *length = n;
  return value;
}

bool ParseOperandTokens(const char* text) {
  EncoderState& e = Encoder;
  e.OperandCount = 0;
  e.Codes[0] = 0;
  const char* p = SkipBlanks(text);
  while (*p) {
    if (e.OperandCount == kMaxOperandTokens) return false;
    const char* after = ParseToken(p);
    if (!after) return false;
    const char code = e.Codes[e.OperandCount - 1];
    if (code == 'R' || code == 'S' || code == ']') after = SkipAnnotation(after);
    p = SkipBlanks(after);
  }
  return true;
}

int MatchOperandFormat(const char* codes) {
  for (int i = 0; i < kOperandFormatCount; ++i) {
    if (std::strcmp(OperandFormat[i], codes) == 0) return i;
  }
  return -1;
}

bool EncodeInstruction(const char* mnemonic) {
  EncoderState& e = Encoder;
  const OpcodeEntry* entry = EntryNamed(mnemonic, e.Format);
  if (!entry) return false;
  if (e.APrefix && entry->handler != 8) return false;
  e.Entry = entry;
  e.ExtIndex = entry->ext;
  e.First = entry->match;
  e.Second = entry->ext > 0 ? ExtOpcodeTable[entry->ext].match : 0;
  if (!RunEncodeHandler(*entry)) return false;
  return DecodesAsEncoded();
}

namespace {

// A number stands for a system register where one is expected: the values from 0 to 31 become
// system register tokens. False when no value could be one.
bool NumbersAsSystemRegisters() {
  EncoderState& e = Encoder;
  bool changed = false;
  for (int i = 0; i < e.OperandCount; ++i) {
    if (e.Codes[i] == 'S' && e.Operands[i] <= 31) {
      e.Codes[i] = 'B';
      changed = true;
    }
  }
  return changed;
}

// Encodes the parsed operands with the operand format their codes spell.
bool EncodeParsed(const char* mnemonic) {
  const int format = MatchOperandFormat(Encoder.Codes);
  if (format < 0) return false;
  Encoder.Format = static_cast<uint16_t>(format);
  return EncodeInstruction(mnemonic);
}

}  // namespace

bool AssembleLine(const char* text) {
  EncoderState& e = Encoder;
  const uint32_t location = e.Location;
  e = EncoderState{};
  e.Location = location;
  e.Error = 1;
  const char* p = SkipBlanks(text);
  char mnemonic[kMnemonicMax + 1] = {};
  int n = 0;
  for (; *p && !IsBlank(*p); ++p) {
    if (n == kMnemonicMax) return false;
    mnemonic[n++] = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  }
  if (n == 0) return false;
  const char* name = mnemonic;
  if (mnemonic[0] == 'A' && mnemonic[1] == 'B') {
    e.APrefix = 1;
    ++name;
  }
  if (!ParseOperandTokens(p)) return false;
  const EncoderState parsed = e;
  if (!EncodeParsed(name)) {
    e = parsed;
    if (!NumbersAsSystemRegisters() || !EncodeParsed(name)) return false;
  }
  e.Error = 0;
  return true;
}

int EncodedHalfwords(uint16_t out[2 + kMaxExtraHalfwords]) {
  const EncoderState& e = Encoder;
  int n = 0;
  out[n++] = e.First;
  if (e.ExtIndex != 0) out[n++] = e.Second;
  for (int i = 0; i < e.ExtraCount; ++i) out[n++] = e.Extra[i];
  return n;
}

}  // namespace target
