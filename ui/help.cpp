/*
 * Keeps the latest help request in one shared record, which each call overwrites while its count
 * runs on until a reset.
 */
#include "ui/help.h"

#include <filesystem>

#include "host/codepage.h"

namespace ui {

namespace {
HelpCall& Last() {
  static HelpCall last;
  return last;
}
}  // namespace

bool WinHelp(HWND, const char* cp932File, unsigned command, uintptr_t data) {
  HelpCall& c = Last();
  c.file = cp932File ? cp932File : "";
  c.command = command;
  c.data = data;
  c.key = command == HELP_PARTIALKEY && data ? reinterpret_cast<const char*>(data) : "";
  ++c.count;
  // With an error code given, a failing lookup answers false instead of throwing.
  std::error_code ec;
  return !c.file.empty() && std::filesystem::is_regular_file(host::Cp932ToUtf8(c.file), ec);
}

const HelpCall& LastHelpCall() { return Last(); }
void ResetHelpCalls() { Last() = HelpCall{}; }

}  // namespace ui
