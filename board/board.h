#pragma once
// The simulated V831 board: processor, memory, I/O space and the ROM monitor, reached as a
// byte stream. The far end of the debugger's link; it shares nothing with the debugger.
//
// Use (one thread; the class is not thread-safe, wrap it in a mutex to share it):
//
//   board::BoardOptions opts;                 // defaults: the standard board, no faults
//   board::Board b(opts);
//   b.LoadImage(0xFE000000, bytes, size);     // optional: put a program into memory
//
//   b.Receive(data, n);                       // bytes from the debugger (any split, any time)
//   b.Pump();                                 // runs the target one batch while it runs and
//                                             // checks the inter-byte time-out; call it often
//   size_t got = b.Transmit(out, max);        // bytes for the debugger (removes them)
//
// Receive answers every complete command at once: its reply is ready for Transmit on return
// (a long 'P' reply is produced as Transmit drains it). While the target runs, Pump executes
// up to `max_instructions` and queues the stop byte (0xFC-0xFF) when it stops; a received break
// byte 0xFE stops it at once. A driver that emulates a serial port typically calls Pump and
// Transmit inside its "is a byte waiting" and "get a byte with time-out" loops.
//
// Time (the inter-byte time-out that abandons a command cut off by silence) comes from
// host::Tick(), so a test's fake clock drives it.
//
// The monitor's commands are those of the debugger's link (the single-byte memory write is
// 'L'); stop bytes: 0xFF break instruction (PC at it), 0xFD exception, 0xFC exception while
// NP = 1, 0xFE after a break byte. A sync byte 0xAA where a command may start is echoed (while
// the target runs too: it stops it without a stop byte); inside a command's operands it is an
// operand, until the inter-byte time-out abandons the command.
//
// Default memory map: RAM 4 MB at 0x00000000, RAM 1 MB at 0xFE000000, monitor ROM 1 MB at
// 0xFFF00000 (identification block at kRomIdAddress, checksum range kRomSumStart..kRomSumEnd).
// Unmapped reads give 0xFF bytes, unmapped writes are ignored.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "board/cpu.h"
#include "board/io_space.h"
#include "board/memory.h"

namespace board {

constexpr uint32_t kBoardKind = 0x08310000;
constexpr uint32_t kRomBase = 0xFFF00000;
constexpr uint32_t kRomSize = 0x00100000;
constexpr uint32_t kRomIdAddress = 0xFFF00100;   // 128-byte identification block
constexpr uint32_t kRomSumStart = 0xFFF00000;    // checksum range, end exclusive
constexpr uint32_t kRomSumEnd = 0xFFF01000;

// The default map: the three regions named above.
std::vector<MemoryRegion> DefaultMemoryMap();

// Fault switches and settings; the defaults give a healthy board.
struct BoardOptions {
  uint32_t board_kind = kBoardKind;   // reply of the board query '|'
  bool silent = false;                // send nothing at all
  bool bad_checksum = false;          // '}' announces a sum that '~' does not compute
  uint32_t drop_ack = 0;              // drop the N-th closing acknowledgement (1-based; 0 = none)
  bool stall_fill = false;            // fills never send their acknowledgements
  bool hang = false;                  // while the target runs: no stop byte, break byte ignored
  uint32_t inter_byte_timeout_ms = 250;   // a command silent this long is abandoned
  std::vector<MemoryRegion> map = DefaultMemoryMap();
};

class Monitor;

class Board {
 public:
  explicit Board(const BoardOptions& options = {});
  ~Board();
  Board(const Board&) = delete;
  Board& operator=(const Board&) = delete;

  // Byte stream.
  void Receive(const uint8_t* data, size_t size);
  size_t Transmit(uint8_t* out, size_t max);
  bool HasOutput() const;

  static constexpr uint64_t kDefaultBatch = 200000;
  // One batch of the running target and the time-out check. Returns true while the target
  // runs and can make progress (a caller may then pump again without waiting).
  bool Pump(uint64_t max_instructions = kDefaultBatch);
  bool Running() const;   // between 'g' and the stop

  // The debugger went away (the line hung up): drop a half-received command and pending
  // output, and stop a running target without a stop byte. Memory and registers stay.
  void Hangup();

  // Writes bytes into memory regardless of write protection (images into ROM too).
  // Returns false when some byte fell outside every region.
  bool LoadImage(uint32_t address, const uint8_t* data, size_t size);

  // Every command with its operands and every reply, one line each, without line ends.
  void SetLog(std::function<void(std::string_view)> sink);

  Cpu& cpu() { return cpu_; }
  Memory& memory() { return memory_; }
  IoSpace& io() { return io_; }
  const BoardOptions& options() const { return options_; }

 private:
  BoardOptions options_;
  Memory memory_;
  IoSpace io_;
  Cpu cpu_;
  std::unique_ptr<Monitor> monitor_;
};

}  // namespace board
