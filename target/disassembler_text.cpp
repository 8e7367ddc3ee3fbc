/*
 * Turns code at an address into one line of instruction text. GetInstructionText fetches two
 * halfwords into the shared Decoder, DisassembleLine has them decoded, and FormatOperands writes
 * the operands through a bounded TextSink. Decoder keeps its contents after the call, and the
 * listing reads FetchFailed and the halfwords from it, so another decode in between would change
 * what is shown.
 */
#include "target/disassembler_text.h"

#include <cstring>

#include "target/disassembler_decode.h"

DisassemblerHookTable DisasmHooks;
ListingState Listing;

TextSink::TextSink(char* buffer, size_t bufferSize) : text(buffer), size(bufferSize) {
  if (size) text[0] = 0;
}

void TextSink::Put(char c) {
  // Written as length + 1 so that a size of 0 is refused too; size - 1 would wrap around.
  if (length + 1 >= size) return;
  text[length++] = c;
  text[length] = 0;
}

void TextSink::Put(const char* s, size_t max) {
  // With no buffer there is no place even for the NUL, and the subtraction below would wrap to a
  // huge room.
  if (size == 0) return;
  size_t room = size - 1 - length;
  size_t n = 0;
  while (n < max && n < room && s[n]) ++n;
  std::memcpy(text + length, s, n);
  length += n;
  text[length] = 0;
}

char HexDigit(uint32_t value) { return "0123456789ABCDEF"[value & 0xF]; }

void HexDigitOfByte(uint8_t value, char out[2]) {
  out[0] = HexDigit(value >> 4);
  out[1] = HexDigit(value);
}

void FormatHex16(uint16_t value, char out[4]) {
  HexDigitOfByte(static_cast<uint8_t>(value >> 8), out);
  HexDigitOfByte(static_cast<uint8_t>(value), out + 2);
}

// Writes no NUL, so the caller must use the returned count: 0x1F gives "1F" and 2, and 0 gives "0"
// and 1.
int FormatHexTrimmed(uint32_t value, char out[8]) {
  int n = 0;
  for (int shift = 28; shift >= 0; shift -= 4) {
    if (n == 0 && shift > 0 && (value >> shift) == 0) continue;
    out[n++] = HexDigit(value >> shift);
  }
  return n;
}

namespace {

void PutHex(TextSink& out, uint32_t value) {
  char digits[8];
  int n = FormatHexTrimmed(value, digits);
  for (int i = 0; i < n; ++i) out.Put(digits[i]);
}

void PutDecimal(TextSink& out, uint32_t value) {
  char digits[10];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value);
  while (n) out.Put(digits[--n]);
}

void PutRegister(TextSink& out, uint32_t reg, uint32_t address) {
  out.Put('r');
  PutDecimal(out, reg);
  const char* variable = DisasmHooks.RegisterVariableText(static_cast<int>(reg), address);
  if (!variable || !variable[0]) return;
  out.Put(' ');
  out.Put(variable, kRegisterVariableTextMax);
  out.Put(' ');
}

void FormatOperands(TextSink& out, const DecoderState& d) {
  const char* format = OperandFormat[d.Format];
  int next = 0;  // next operand value
  auto take = [&]() -> uint32_t { return next < 3 ? d.Operands[next++] : 0; };
  for (int i = 0; i < kOperandFormatCodesMax && format[i]; ++i) {
    switch (format[i]) {
      case 'R': PutRegister(out, take(), d.Address); break;
      case 'B': {
        // A number without a name is listed as "sr" and the number, as the assembler reads it.
        const uint32_t number = take() & 31;
        if (SystemRegisterNames[number][0]) {
          out.Put(SystemRegisterNames[number]);
        } else {
          out.Put("sr");
          PutDecimal(out, number);
        }
        break;
      }
      case 'C':
        out.Put("cpr");
        PutDecimal(out, take());
        break;
      case 'S': {
        uint32_t value = take();
        if (d.AddressOperand) {
          PutHex(out, value);
          AppendAddressSymbol(out, value, true);
        } else if (static_cast<int32_t>(value) < 0) {
          out.Put('-');
          // Unsigned negation gives the magnitude without overflow, even for 0x80000000;
          // 0xFFFFFFFC prints as "-4".
          PutHex(out, 0u - value);
        } else {
          PutHex(out, value);
        }
        break;
      }
      case 'U': PutHex(out, take()); break;
      case ']': {
        out.Put(']');
        // A displacement from the global pointer names the data it reaches.
        uint32_t base = 0;
        bool displaced = i >= 3 && std::strncmp(format + i - 3, "S[R", 3) == 0;
        // By now both operands are taken: next - 1 is the base register and next - 2 the
        // displacement. Testing displaced first matters, because a plain "[R]" has taken only one
        // value and next - 2 would be -1. With r4 at 0x1000, a displacement of 0x10 looks up
        // 0x1010.
        if (displaced && d.Operands[next - 1] == 4 &&
            DisasmHooks.ReadGeneralRegister(4, &base)) {
          AppendAddressSymbol(out, d.Operands[next - 2] + base, false);
        }
        break;
      }
      default: out.Put(format[i]); break;
    }
  }
}

}  // namespace

void AppendAddressSymbol(TextSink& out, uint32_t address, bool exactOnly) {
  uint32_t distance = 0;
  const char* text = DisasmHooks.AddressSymbolText(address, &distance);
  if (!text || !text[0] || (exactOnly && distance != 0)) return;
  out.Put(' ');
  out.Put(text);
  out.Put(' ');
}

void FetchOpcode(uint32_t address) {
  DecoderState& d = Decoder;
  d.Address = address;
  d.FetchFailed = 0;
  auto read = [](uint32_t at, uint16_t* value) {
    if (DisasmHooks.ReadCodeHalfword(at, value)) return true;
    *value = 0xFFFF;
    return false;
  };
  if (!read(address, &d.First)) d.FetchFailed = 1;
  if (!read(address + 2, &d.Second)) d.FetchFailed |= 2;
}

int DisassembleLine(uint32_t address, char* text, size_t size) {
  DecoderState& d = Decoder;
  d.Address = address;
  DecodeInstruction();
  TextSink out(text, size);
  if (d.Error) {
    out.Put("????");
  } else {
    if (d.APrefix) out.Put('A');
    // The limit is needed because a ten-letter mnemonic such as VSFTADD.HW has no NUL.
    out.Put(d.Entry->mnemonic, sizeof d.Entry->mnemonic);
    if (d.Format != 0) {
      out.Put('\t');
      FormatOperands(out, d);
    }
  }
  return HalfwordsForExtIndex(d.ExtIndex);
}

int GetInstructionText(uint32_t address, char* text, size_t size) {
  FetchOpcode(address);
  if (Decoder.FetchFailed == 0) return DisassembleLine(address, text, size);
  // A 16-bit instruction in the last readable halfword needs nothing from the one after it.
  if (Decoder.FetchFailed == 2) {
    int halfwords = DisassembleLine(address, text, size);
    if (halfwords == 1) return 1;
  }
  // The decoded form needs the unread halfword, so its text is overwritten and the length goes
  // back to one halfword, in the state as well as in the result.
  Decoder.ExtIndex = 0;
  TextSink out(text, size);
  out.Put("???");
  return 1;
}
