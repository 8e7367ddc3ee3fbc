/*
 * Formats into a 512-byte buffer, cutting longer text at 511 characters, and prints it.
 */
#include "target/console_cformat.h"

#include <cstdarg>
#include <cstdio>

#include "engine/console_output.h"

void PrintFormatted(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  engine::PutString(text);
}
