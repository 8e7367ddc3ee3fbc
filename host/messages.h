#pragma once
// The program's numbered texts (its string resources). Engine message n is text n + 1.

namespace host {

// The text with this number in CP932, or nullptr when there is none.
const char* StringResource(int id);

// The text of engine message n (string n + 1), or "" when there is none.
const char* MessageText(int n);

}  // namespace host
