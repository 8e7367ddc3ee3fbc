#pragma once
// The ROM monitor: reads command bytes, answers them, runs the target and reports its stops.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "board/cpu.h"
#include "board/io_space.h"
#include "board/memory.h"

namespace board {

struct BoardOptions;

// Bytes of the link.
namespace wire {
constexpr uint8_t kSync = 0xAA;
constexpr uint8_t kAbandon = '{';
constexpr uint8_t kBreak = 0xFE;
constexpr uint8_t kAck = 0x00;        // closing acknowledgement (its value is not judged)
constexpr uint8_t kFillBusy = 0x01;   // fill still working; the fill ends with kAck
constexpr uint8_t kStopUnknown = 0xFC, kStopException = 0xFD, kStopBreakSignal = 0xFE;
constexpr uint8_t kStopBreakpoint = 0xFF;
constexpr uint8_t kByteWrite = 'L';
}  // namespace wire

class Monitor {
 public:
  Monitor(const BoardOptions& options, Memory& memory, IoSpace& io, Cpu& cpu);

  void Receive(uint8_t byte);
  void Receive(const uint8_t* data, size_t size);
  size_t Transmit(uint8_t* out, size_t max);
  bool HasOutput() const { return !out_.empty() || block_left_ != 0; }
  bool Pump(uint64_t max_instructions);
  bool Running() const { return running_; }
  void Hangup();
  void SetLog(std::function<void(std::string_view)> sink) { log_ = std::move(sink); }

 private:
  struct Command;
  static const Command* Lookup(uint8_t byte);

  void ReceiveWhileRunning(uint8_t byte);
  void Execute();
  void Stop(uint8_t stop_byte, const char* why);
  void Abandon(const char* why);
  void Send(uint8_t byte);
  void Send16(uint32_t v);
  void Send32(uint32_t v);
  void SendAck();
  uint32_t Operand32(size_t at) const;
  uint32_t Operand16(size_t at) const;
  void Log(const std::string& line);
  void LogLine();
  void FinishLine();

  const BoardOptions& options_;
  Memory& memory_;
  IoSpace& io_;
  Cpu& cpu_;

  // Command being received.
  const Command* command_ = nullptr;
  uint8_t operands_[33 * 4] = {};
  size_t operand_count_ = 0;
  uint32_t last_byte_tick_ = 0;
  uint32_t data_address_ = 0;   // 'Q' data phase: where the next byte goes
  uint64_t data_left_ = 0;      // 'Q' data bytes still to come

  // 'P' reply still to produce (then its ack).
  uint32_t block_address_ = 0;
  uint64_t block_left_ = 0;

  bool running_ = false;
  bool frozen_ = false;   // --hang: the target stopped but the monitor keeps quiet
  uint64_t acks_sent_ = 0;

  std::deque<uint8_t> out_;
  std::function<void(std::string_view)> log_;
  std::string line_;        // log line of the current command
  std::string reply_;       // its reply bytes, for the log
  size_t reply_bytes_ = 0;
};

}  // namespace board
