// The parallel ports' bases.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "commdrv/ecp_channel.h"

namespace commdrv {
namespace {

constexpr int kLptPorts = 3;
constexpr unsigned long kLastBase = 0xFFFF - 0x402;  // the ECR must fit below 0x10000

// The whole text as a number of the base, or 0.
uint32_t ParseBase(const std::string& text, int radix) {
  if (text.empty() || text[0] == '-' || text[0] == '+') return 0;
  errno = 0;
  char* end = nullptr;
  const unsigned long value = std::strtoul(text.c_str(), &end, radix);
  if (errno != 0 || end == text.c_str() || *end != '\0' || value > kLastBase) return 0;
  return static_cast<uint32_t>(value);
}

}  // namespace

uint32_t FindLptBase(int lpt) {
  if (lpt < 1 || lpt > kLptPorts) return 0;
  char variable[16];
  std::snprintf(variable, sizeof variable, "VXO_LPT%d", lpt);
  if (const char* named = std::getenv(variable); named != nullptr && *named != '\0') return ParseBase(named, 16);
  std::ifstream in(Ecp.parportFolder + "/parport" + std::to_string(lpt - 1) + "/base-addr");
  std::string first;
  in.width(16);
  if (!(in >> first)) return 0;
  return ParseBase(first, 10);
}

}  // namespace commdrv
