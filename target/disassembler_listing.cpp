#include "target/disassembler_listing.h"

#include <cstring>

#include "engine/console_output.h"
#include "target/disassembler_decode.h"
#include "target/disassembler_text.h"

void PrintListingLine(bool textOnly, char* buffer, size_t size) {
  uint32_t address = Listing.CodeAddress;
  char text[kInstructionTextSize];
  int halfwords = GetInstructionText(address, text, sizeof text);
  char columns[kListingColumns + 1];
  std::memset(columns, ' ', kListingColumns);
  columns[kListingColumns] = 0;
  for (int i = 0; i < 8; ++i) columns[i] = HexDigit(address >> (28 - 4 * i));
  FormatHex16(Decoder.First, columns + 9);
  if (halfwords == 2) FormatHex16(Decoder.Second, columns + 13);
  TextSink out(buffer, size);
  out.Put(columns);
  out.Put(text);
  Listing.CodeAddress = address + 2u * static_cast<uint32_t>(halfwords);
  if (!textOnly) engine::PutString(buffer);
}
