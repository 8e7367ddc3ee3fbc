#pragma once
// The option callbacks of the emulator features (access breaks, real-time trace, CPU
// environment, emulation ROM) and of the extra and floating-point register groups. This board
// has none of them: each answers 1 and does nothing, except that the console command of an
// emulator feature (operation 3 from engine code) is the command error.
namespace engine {

// Operations of the option callbacks.
enum : int {
  kOptionToControl = 0, kOptionUsed = 1, kOptionFromControl = 2, kOptionCommand = 3, kOptionSettingsDialog = 4,
  kOptionBeforeRun = 6, kOptionBreakRow = 7,
};

int AccessBreakOption(int window, int item, int operation, int argument);
int TraceAddressOption(int window, int item, int operation, int argument);
int TraceModeOption(int window, int item, int operation, int argument);
int CpuEnvironmentOption(int window, int item, int operation, int argument);
int EmulationRomOption(int window, int item, int operation, int argument);

int AuxRegisterOption(int window, int item, int operation, int argument);
int FpuRegisterOption(int window, int item, int operation, int argument);
// After register reads and from the register window's single-float enabler.
void UpdateSingleFloatView();

}  // namespace engine
