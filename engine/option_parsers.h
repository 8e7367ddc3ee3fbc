#pragma once
// Parsers of the option texts, at the line's position: an option keyword, a hexadecimal
// value of up to 64 bits, and a 64-bit value with a mask.
#include <cstdint>

#include "engine/command_line.h"

namespace engine {

// Skips one ',' and compares the keyword ignoring case; it matches when the end of the text, a
// blank or control character, ',' or '=' follows (a keyword ending in "P" also before ':', which
// is taken). 0 on a match, with the position after the keyword; otherwise 1 and the
// position unchanged. An empty keyword never matches.
int MatchOptionKeyword(CommandLine& line, const char* keyword);

// Hexadecimal digits up to ',', a blank or the end: the last 8 are the low word, those before
// them the high word (only the last 16 count). Any other character, or no digit, sets the error
// flag and leaves the position. Without high, a plain value (ParseValue). Returns the
// error flag.
int ParseHex64(CommandLine& line, uint32_t* low, uint32_t* high);

// A 64-bit value with mask (value[0] and mask[0] low, [1] high): a text of at most 8
// characters is the low pair with the high value 0 and high mask all ones; a longer one is
// split before its last 8 characters, each part by ParseValueMask. Returns the error flag.
int ParseHexMask64(CommandLine& line, uint32_t value[2], uint32_t mask[2]);

}  // namespace engine
