#pragma once
// The program model's way to the board (program/target_access.h), answered by target control.
namespace target {

// Fills the program model's target access table and the hooks target control takes from it.
void InstallProgramAccess();

}  // namespace target
