#pragma once
// Listings on the console: line breaks that page the output and let the user stop it, and
// the name patterns listings select by.
#include <cstdint>

namespace program {

struct ListingWords {
  uint32_t LineCount = 0;  // lines of the current listing
  uint16_t Stopped = 0;    // the user ended the listing
  uint16_t WindowMode = 0; // lines are produced for a window's line store, not the console
};
extern ListingWords ListingPaging;

// Starts a listing: the line count goes back to 0.
void StartListing();
// Ends the previous line of a listing: 1 when the listing is to stop (the user said so at the
// page prompt, or pressed break while the output goes to a file), else 0.
int NextListingLine();
// The line break inside a listing or a value: nothing in list mode, a plain line break for a
// window's lines, else NextListingLine.
int EndListingLine();
// 0 no match, 1 match without wildcards, 2 match through '?' or '*'. Letters match ignoring
// case unless the symbol case word is set.
int MatchWildcard(const char* pattern, const char* name);

}  // namespace program
