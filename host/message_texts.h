#pragma once
// The table behind StringResource: numbered texts in UTF-8, sorted by number.

namespace host {

struct StringEntry {
  int id;
  const char* utf8;
};

extern const StringEntry kStringTable[];
extern const int kStringTableSize;
// The bars' command texts (command_texts.cpp), looked up after kStringTable.
extern const StringEntry kCommandStringTable[];
extern const int kCommandStringTableSize;

}  // namespace host
