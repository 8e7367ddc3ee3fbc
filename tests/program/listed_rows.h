#pragma once
// The rows of the X command's lists, read back from a transcript: "\tADDR LINE" rows of
// X %%LINE%% and "ADDR NAME CHAIN=" rows of X %%GLOBAL%%.
#include <algorithm>
#include <cstdint>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace listedrows {

// (address, line) pairs, sorted.
inline std::vector<std::pair<uint32_t, uint32_t>> ListedLines(const std::string& text) {
  std::vector<std::pair<uint32_t, uint32_t>> out;
  std::regex row(R"(\t([0-9A-F]{8}) (\d+))");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), row); it != std::sregex_iterator(); ++it)
    out.push_back({static_cast<uint32_t>(std::stoul((*it)[1].str(), nullptr, 16)), static_cast<uint32_t>(std::stoul((*it)[2].str()))});
  std::sort(out.begin(), out.end());
  return out;
}

// (address, name) pairs.
inline std::set<std::pair<uint32_t, std::string>> ListedGlobals(const std::string& text) {
  std::set<std::pair<uint32_t, std::string>> out;
  std::regex row(R"(([0-9A-F]{8}) (\S+) CHAIN=)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), row); it != std::sregex_iterator(); ++it)
    out.insert({static_cast<uint32_t>(std::stoul((*it)[1].str(), nullptr, 16)), (*it)[2].str()});
  return out;
}

}  // namespace listedrows
