#pragma once
// Texts of the target-access error codes 1 to 26 and the monitor command keywords.

extern const char* const kVxeCommandKeywords[4];  // "LOGOFF", "LOGON", "ERROFF", "ERRON"
constexpr int kVxeErrorTextCount = 26;

// The UTF-8 text of code 1-26 in the chosen language, or nullptr for any other code.
const char* VxeErrorTextUtf8(int code, bool japanese);

// Stop codes of run control mapped onto error codes 21-25; other values unchanged.
int MapStopCode(int code);
