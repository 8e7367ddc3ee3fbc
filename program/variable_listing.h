#pragma once
// Variable listings: one variable as a list item, a Local-window line or a listing line; the
// variables of a scope and its enclosing scopes, the unit's statics and the global data; and
// the console commands ? and VAL.
#include <cstdint>

#include "program/evaluator.h"

namespace program {

// Results of FormatVariableLine and the walks over it.
enum : int { kLineNoMatch = 0, kLineEndListing = 1, kLineWildcardMatch = 2 };

struct VariableListingWords {
  uint32_t Printed = 0;  // listing lines of the current ? listing
  // The activation being listed stands at its function's first instruction: the first four
  // small variables are shown from r6 to r9 (set by whoever found the frame).
  bool AtEntry = false;
};
extern VariableListingWords VariableListing;

// One variable in the current mode: list item (list mode 2), window line (a window's line
// store is being filled) or listing line. 1 tells the caller to end the whole listing.
int FormatVariableLine(const EvalValue& value, const char* pattern, const char* name);
// The variables of one block: from its first entry up to the next block (or, with
// argumentCount, that many entries: a frame's arguments). The last FormatVariableLine result.
int PrintFunctionArguments(uint32_t firstEntry, const char* pattern, uint32_t argumentCount = 0);
// The variables of the innermost scope of the activation at the address and of every
// enclosing scope; 1 when the listing was ended early.
int ListScopeVariables(uint32_t address, const char* pattern);
int ListStaticVariables(uint32_t address, const char* pattern);
int ListGlobalVariables(const char* pattern);
// The listing of ?: returns the number of lines printed.
uint32_t ListVariables(const char* pattern, uint32_t scopeAddress);

// Splits "expression[,address]" in place at its first comma outside brackets and quotes:
// the address (default the PC) goes to scope. False (message 0 reported) for a bad address.
bool ParseScopeArgument(char* text, uint32_t& scope);

}  // namespace program
