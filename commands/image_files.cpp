// What RD and WR share: the file name and its form, and the cancel key.
#include "commands/image_files.h"

#include <cctype>
#include <cstring>

#include "engine/console_output.h"
#include "engine/engine_words.h"
#include "engine/key_input.h"
#include "program/source_files.h"

namespace program {

ImageFileWords ImageFiles;

bool ParseImageFileName(engine::CommandLine& line, char* name, size_t size) {
  if (size == 0) return false;
  engine::SkipBlanks(line);
  char*& p = line.pos;
  size_t n = 0;
  while (*p && *p != ',') {
    if (n + 1 < size) name[n++] = *p;
    ++p;
  }
  while (n > 0 && static_cast<unsigned char>(name[n - 1]) <= ' ') --n;
  name[n] = 0;
  QualifyFileName(name, size);
  // The extension decides the form; only the test ignores its case, the name keeps it.
  const char* base = name;
  for (const char* q = name; *q; ++q) {
    if (*q == '/' || *q == '\\') base = q + 1;
  }
  const char* dot = std::strrchr(base, '.');
  if (!dot) return false;
  char extension[4] = {};
  const size_t length = std::strlen(dot + 1);
  if (length == 0 || length > 2) return false;
  for (size_t i = 0; i < length; ++i) extension[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(dot[1 + i])));
  return std::strcmp(extension, "S") == 0 || std::strcmp(extension, "MX") == 0;
}

bool LooksLikeSRecords(const uint8_t* bytes, size_t length) {
  bool lineStart = true;
  int run = 0;
  for (size_t i = 0; i < length; ++i) {
    const uint8_t c = bytes[i];
    if (c == '\r' || c == '\n') {
      lineStart = true;
      continue;
    }
    if (lineStart) {
      run = (c == 'S' || c == 's') ? run + 1 : 0;
      if (run == 4) return true;
    }
    lineStart = false;
  }
  return false;
}

int SRecordAddressBytes(int type) {
  switch (type) {
    case 0:
    case 1:
    case 5:
    case 9: return 2;
    case 2:
    case 6:
    case 8: return 3;
    case 3:
    case 7: return 4;
    default: return 0;
  }
}

bool ImageTransferCancelled() { return engine::PollKey() == 27; }

}  // namespace program
