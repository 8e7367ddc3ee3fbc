#pragma once
// The listing line: address, code halfwords and instruction text, printed to the console.
#include <cstddef>

namespace target {

// Formats the listing line of Listing.CodeAddress into buffer and advances the address past
// the instruction; prints it to the console unless textOnly is set. Code that could not be
// read shows as "????" in the code columns, never as a value; false for such a line.
bool PrintListingLine(bool textOnly, char* buffer, size_t size);

}  // namespace target
