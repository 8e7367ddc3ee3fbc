#pragma once
// What the fuzz targets share: a private working folder for the files a reader insists on
// finding by name, removed when the process ends, and a stand-in for the communication
// library (fuzz_peer.cpp) so that readers needing the target never wait for a board.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

// Defined true by a target whose inputs each allocate little: freed memory then rests in a
// smaller quarantine (fuzz_support.cpp). Read before the process starts, so a constant.
extern "C" __attribute__((weak)) const bool FuzzSmallQuarantine;

namespace fuzz {

// Enters the working folder, made under $TMPDIR (else /dev/shm, else /tmp) on the first call
// and removed with all it holds when the process exits; from then on it is $TMPDIR. Returns
// its path.
const std::string& EnterWorkFolder();
// While an input runs, files are created, written, renamed and removed only beneath the
// working folder (write_fence.cpp); the folder is fenced when it is made.
void FenceWritesTo(const std::string& folder);
// Writes data to name inside the working folder (entering it) and returns the path.
std::string WriteWorkFile(const char* name, const uint8_t* data, size_t size);
// After each input: removes every file of the working folder but those named in keep (files
// written afresh for every input, whatever the input) and goes back to the folder the process
// started in.
void ClearWorkFolder(std::initializer_list<const char*> keep = {});

// Answers message boxes of both the engine and the window layer with their default button,
// and switches off file syncs: the harnesses run with no window system and no disk waits.
void QuietHost();

// Proof that an input reached the reader under test. A target calls NoteReached when its run
// shows the reader's work (what counts is the target's own: a line of the file echoed, a
// symbol stored, a section applied); the test build's seed runs fail a seed whose run did not,
// so a target whose reader is cut off fails there.
void NoteReached();
unsigned long ReachedCount();

// The link's far end, served in this process (fuzz_peer.cpp).
// A simulated board answers every command at once.
void UseBoardPeer();
// The replies are the given bytes, in order; after them the line is silent (each read times
// out on the fake clock at once). The bytes must outlive the use.
void UseBytePeer(const uint8_t* data, size_t size);
// The bytes of UseBytePeer not yet read.
size_t BytePeerLeft();

}  // namespace fuzz
