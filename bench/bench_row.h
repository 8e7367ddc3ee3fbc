#pragma once
// One row of the benchmark table that scripts/bench prints: the measure, our figure, the
// reference, their ratio, the goal, and whether this run met it ("met" or "MISSED").
// scripts/bench --check fails when any row says MISSED.
#include <cstdio>
#include <string>

namespace bench {

inline std::string Figure(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

inline void PrintRow(const std::string& measure, const std::string& ours, const std::string& reference, double ratio,
                     const std::string& goal, bool met) {
  std::printf("| %s | %s | %s | %.2fx | %s | %s |\n", measure.c_str(), ours.c_str(), reference.c_str(), ratio, goal.c_str(),
              met ? "met" : "MISSED");
  std::fflush(stdout);
}

}  // namespace bench
