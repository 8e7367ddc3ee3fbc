#include "target/disassembler_listing.h"

#include <cstring>

#include "engine/console_output.h"
#include "target/disassembler.h"
#include "target/disassembler_decode.h"
#include "target/disassembler_text.h"

namespace target {

namespace {

// The code column of a halfword that could not be read.
constexpr char kUnreadHalfword[] = "????";

}  // namespace

bool PrintListingLine(bool textOnly, char* buffer, size_t size) {
  uint32_t address = Listing.CodeAddress;
  char text[kInstructionTextSize];
  int halfwords = GetInstructionText(address, text, sizeof text);
  char columns[kListingColumns + 1];
  std::memset(columns, ' ', kListingColumns);
  columns[kListingColumns] = 0;
  for (int i = 0; i < 8; ++i) columns[i] = HexDigit(address >> (28 - 4 * i));
  const uint16_t failed = Decoder.FetchFailed;
  bool whole = failed == 0;
  if (failed & 1) {
    // Nothing of the instruction was read: no code and no length to show.
    std::memcpy(columns + 9, kUnreadHalfword, 4);
  } else {
    FormatHex16(Decoder.First, columns + 9);
    if (failed == 2 && halfwords == 1 && DecodedInstructionLength(Decoder.First, Decoder.Second) == 4) {
      // The first half of a 32-bit instruction: its length is known, its second half is not.
      std::memcpy(columns + 13, kUnreadHalfword, 4);
      halfwords = 2;
    } else if (halfwords == 2) {
      FormatHex16(Decoder.Second, columns + 13);
    } else {
      whole = true;  // a 16-bit instruction needs nothing of the halfword after it
    }
  }
  TextSink out(buffer, size);
  out.Put(columns);
  out.Put(text);
  Listing.CodeAddress = address + 2u * static_cast<uint32_t>(halfwords);
  if (!textOnly) engine::PutString(buffer);
  return whole;
}

}  // namespace target
