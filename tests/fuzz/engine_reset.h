#pragma once
// One engine after another in one process: each starts from the words a fresh process holds.

namespace fuzz {

// Called before the first engine starts: keeps the engine's words as the process began with
// them. Later calls give them back, after releasing the blocks the last engine allocated (its
// screen, scroll-back ring, macro tables and source folders) and closing the files it left
// open. Only between engines: none may be running.
void ResetEngineWords();

// The blocks an engine allocates at its start (screen, scroll-back ring, macro tables) are
// kept when the reset frees them and handed to the next engine cleared, instead of fresh
// pages from the system at every start. A block given back stays poisoned for
// AddressSanitizer until it is taken again.
void KeepEngineBlocks();

}  // namespace fuzz
