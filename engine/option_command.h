#pragma once
// OPTION and the option dialog's values, and the status texts and legend shown with them.
#include <cstdint>

namespace engine {

// The option values of OPTION and the option dialog (value 0 is always 0).
struct OptionValues {
  uint16_t value[7] = {};
};

void ShowRunStatusText(const char* text);
void ShowStatusText(const char* text);
void PostStatusLegend();
void ReadOptionValues(OptionValues& v);
void StoreOptionValues(const OptionValues& v);

}  // namespace engine
