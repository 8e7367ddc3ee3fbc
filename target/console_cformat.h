#pragma once
// Text formatted the C library's way (lower-case hexadecimal digits, the float conversions)
// and printed on the engine's console. The memory and port commands print with it.

void PrintFormatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
