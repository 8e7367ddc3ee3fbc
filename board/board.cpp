/*
 * Joins the processor, memory, I/O space and ROM monitor into one board: the byte stream, pumping
 * and logging go on to the monitor, while images go straight into memory.
 */
#include "board/board.h"

#include "board/monitor.h"
#include "board/rom.h"

namespace board {

std::vector<MemoryRegion> DefaultMemoryMap() {
  return {
      {0x00000000, 0x00400000, true},    // RAM 4 MB
      {0xFE000000, 0x00100000, true},    // RAM 1 MB: reset PC and stack
      {kRomBase, kRomSize, false},       // monitor ROM 1 MB
  };
}

// Members are built in declaration order, so the monitor receives references to memory, I/O space
// and processor that already exist.
Board::Board(const BoardOptions& options)
    : options_(options),
      memory_(options_.map),
      cpu_(memory_, io_),
      monitor_(std::make_unique<Monitor>(options_, memory_, io_, cpu_)) {
  BuildMonitorRom(memory_, kRomIdAddress);
}

// Defined here because the unique_ptr needs Monitor's full type to delete it, and the header only
// declares that class.
Board::~Board() = default;

void Board::Receive(const uint8_t* data, size_t size) {
  monitor_->Receive(data, size);
}

size_t Board::Transmit(uint8_t* out, size_t max) { return monitor_->Transmit(out, max); }

bool Board::HasOutput() const { return monitor_->HasOutput(); }

bool Board::Pump(uint64_t max_instructions) { return monitor_->Pump(max_instructions); }

bool Board::Running() const { return monitor_->Running(); }

void Board::Hangup() { monitor_->Hangup(); }

bool Board::LoadImage(uint32_t address, const uint8_t* data, size_t size) {
  return memory_.Poke(address, data, size);
}

void Board::SetLog(std::function<void(std::string_view)> sink) {
  monitor_->SetLog(std::move(sink));
}

}  // namespace board
