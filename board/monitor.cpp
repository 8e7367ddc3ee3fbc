/*
 * Carries a debugger's byte commands out on memory, I/O space and the processor, and queues the
 * answers. Receive collects a command byte and its operands, Execute runs the command once the
 * last operand is in, and replies wait in out_ until Transmit takes them. Two transfers outlast
 * Execute: the 'Q' data phase, counted by data_left_, and the 'P' reply, counted by block_left_
 * and produced inside Transmit. While running_ is set, bytes go to ReceiveWhileRunning instead,
 * and Pump advances the processor and reports its stops. Pump also applies the inter-byte
 * time-out, so it matters even when the target is stopped.
 */
#include "board/monitor.h"

#include <algorithm>
#include <cstdio>

#include "board/board.h"
#include "host/tick.h"

namespace board {

// operand_bytes is how many bytes must arrive before Execute runs; the data that follows a 'Q' is
// not included.
struct Monitor::Command {
  uint8_t byte;
  uint8_t operand_bytes;
  const char* name;
};

namespace {

// digits is a minimum width, so Hex(0x123, 2) gives "123". A text longer than the buffer is cut,
// not overrun.
std::string Hex(uint32_t v, int digits = 8, const char* prefix = "") {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%s%0*X", prefix, digits, v);
  return buf;
}

std::string CommandLabel(uint8_t byte) {
  if (byte >= 0x21 && byte < 0x7F) return {'\'', static_cast<char>(byte), '\''};
  return Hex(byte, 2);
}

constexpr size_t kReplyLogBytes = 16;
constexpr size_t kBlockChunk = 4096;
constexpr uint64_t kFillBytesPerBusy = 0x10000;

}  // namespace

const Monitor::Command* Monitor::Lookup(uint8_t byte) {
  // The counts must agree with the offsets Execute reads and fit operands_ (132 bytes, which
  // write-regs fills exactly). The table is static, so command_ may point into it across calls.
  static const Command kCommands[] = {
      {'A', 4, "read16"},     {'B', 4, "read32"},      {'C', 4, "read8"},
      {'D', 6, "write16"},    {'E', 8, "write32"},     {wire::kByteWrite, 5, "write8"},
      {'F', 4, "in8"},        {'G', 4, "in16"},        {'H', 4, "in32"},
      {'I', 5, "out8"},       {'J', 6, "out16"},       {'K', 8, "out32"},
      {'P', 8, "block-read"}, {'Q', 8, "block-write"}, {'R', 12, "fill8"},
      {'S', 12, "fill16"},    {'T', 12, "fill32"},     {'U', 0, "stop-reply-1"},
      {'w', 0, "stop-reply-2"}, {'q', 0, "read-regs"}, {0x60, 132, "write-regs"},
      {'r', 0, "read-sysregs"}, {'a', 28, "write-sysregs"}, {'b', 0, "prepare"},
      {'g', 0, "go"},         {'|', 0, "board-query"}, {'}', 0, "rom-sum-range"},
      {'~', 8, "rom-sum"},
  };
  for (const Command& c : kCommands)
    if (c.byte == byte) return &c;
  return nullptr;
}

Monitor::Monitor(const BoardOptions& options, Memory& memory, IoSpace& io, Cpu& cpu)
    : options_(options), memory_(memory), io_(io), cpu_(cpu) {}

void Monitor::Log(const std::string& line) {
  if (log_) log_(line);
}

// ---- output ----

void Monitor::Send(uint8_t byte) {
  // A log line or a command in progress means that this byte belongs to a reply.
  if (!line_.empty() || command_) {
    // The reply's bytes are text only for a log to read.
    if (log_ && reply_bytes_ < kReplyLogBytes) reply_ += Hex(byte, 2, " ");
    ++reply_bytes_;
  }
  // Silent mode drops the byte only here, after it was recorded, so the log still shows the reply.
  if (!options_.silent) out_.push_back(byte);
}

void Monitor::Send16(uint32_t v) {
  Send(static_cast<uint8_t>(v));
  Send(static_cast<uint8_t>(v >> 8));
}

void Monitor::Send32(uint32_t v) {
  Send16(v & 0xFFFF);
  Send16(v >> 16);
}

// Acks are counted from 1 over the monitor's whole life, and Hangup does not restart the count.
// With drop_ack = 3 only the third is held back; 0 drops none.
void Monitor::SendAck() {
  ++acks_sent_;
  if (options_.drop_ack != 0 && acks_sent_ == options_.drop_ack) {
    reply_ += " (ack dropped)";
    return;
  }
  Send(wire::kAck);
}

void Monitor::FinishLine() {
  if (line_.empty()) return;
  if (log_) LogLine();
  line_.clear();
  reply_.clear();
  reply_bytes_ = 0;
}

// The finished line with its reply, for the log.
void Monitor::LogLine() {
  std::string text = line_;
  if (reply_bytes_ > 0) {
    text.append(" =>").append(reply_);
    if (reply_bytes_ > kReplyLogBytes)
      text.append(" ... (").append(std::to_string(reply_bytes_)).append(" bytes)");
  } else if (!reply_.empty()) {
    // Reply text without reply bytes, as after a dropped ack on a command that sends nothing else.
    text.append(" =>").append(reply_);
  }
  if (options_.silent) text += " [silent]";
  Log(text);
}

// Queued bytes leave before block data is produced, which keeps replies in order. With room to
// spare, a 9000-byte block comes out as 4096, 4096 and 808 bytes, and the ack follows from out_ on
// the next turn. If the buffer is full by then, the ack waits for the next call.
size_t Monitor::Transmit(uint8_t* out, size_t max) {
  size_t n = 0;
  while (n < max) {
    if (out_.empty() && block_left_ != 0) {
      // Produce the next piece of a 'P' reply, straight into the caller's buffer.
      const size_t chunk = static_cast<size_t>(std::min<uint64_t>(block_left_, std::min(kBlockChunk, max - n)));
      // The block is still consumed in silent mode, but n stays put, so this loop runs on to the
      // end of the block.
      if (options_.silent) {
        uint8_t dropped[kBlockChunk];
        memory_.Peek(block_address_, dropped, chunk);
      } else {
        memory_.Peek(block_address_, out + n, chunk);
        n += chunk;
      }
      block_address_ += static_cast<uint32_t>(chunk);
      block_left_ -= chunk;
      if (block_left_ == 0) {
        SendAck();
        FinishLine();
      }
      continue;
    }
    if (out_.empty()) break;
    const size_t take = std::min(max - n, out_.size());
    std::copy_n(out_.begin(), take, out + n);
    out_.erase(out_.begin(), out_.begin() + static_cast<std::ptrdiff_t>(take));
    n += take;
  }
  return n;
}

// ---- input ----

uint32_t Monitor::Operand16(size_t at) const {
  return static_cast<uint32_t>(operands_[at]) | static_cast<uint32_t>(operands_[at + 1]) << 8;
}

uint32_t Monitor::Operand32(size_t at) const { return Operand16(at) | Operand16(at + 2) << 16; }

// Returns to waiting for a command byte. Bytes already in out_ are still sent, and 'Q' data
// already stored stays in memory.
void Monitor::Abandon(const char* why) {
  if (command_) {
    Log(std::string("abandon ").append(CommandLabel(command_->byte)).append(" (").append(why).append(")"));
  } else if (block_left_ != 0) {
    Log(std::string("abandon 'P' reply (").append(why).append(")"));
  }
  command_ = nullptr;
  operand_count_ = 0;
  data_left_ = 0;
  block_left_ = 0;
  line_.clear();
  reply_.clear();
  reply_bytes_ = 0;
}

// With 5 data bytes due and 8 in the buffer, 4 are stored in bulk, the fifth takes the single-byte
// path that sends the ack, and the last 3 are read as new commands.
void Monitor::Receive(const uint8_t* data, size_t size) {
  for (size_t i = 0; i < size;) {
    if (!running_ && command_ && block_left_ == 0 && data_left_ > 1) {
      // A block write's data up to its last byte (which finishes the command) stored in one go.
      const size_t n = static_cast<size_t>(std::min<uint64_t>(size - i, data_left_ - 1));
      last_byte_tick_ = host::Tick();
      for (size_t k = 0; k < n; ++k) memory_.Write8(data_address_++, data[i + k]);
      data_left_ -= n;
      i += n;
      continue;
    }
    Receive(data[i++]);
  }
}

void Monitor::Receive(uint8_t byte) {
  // Restarted by each byte, so the time-out in Pump measures the silence between bytes and not the
  // length of a command.
  last_byte_tick_ = host::Tick();
  if (running_) {
    ReceiveWhileRunning(byte);
    return;
  }
  if (block_left_ != 0) Abandon("new byte during the reply");   // a debugger never does this

  if (command_) {
    if (data_left_ != 0) {   // 'Q' data
      memory_.Write8(data_address_++, byte);
      if (--data_left_ == 0) {
        SendAck();
        FinishLine();
        command_ = nullptr;
      }
      return;
    }
    // Execute leaves either command_ cleared or data_left_ non-zero, so no further byte is stored
    // behind a complete set of operands.
    operands_[operand_count_++] = byte;
    if (operand_count_ == command_->operand_bytes) Execute();
    return;
  }

  // These bytes have their special meaning only between commands; an AA among operands or block
  // data was taken as data above.
  switch (byte) {
    case wire::kSync:
      line_ = "sync AA";
      Send(wire::kSync);
      FinishLine();
      return;
    case 0x00:
      Log("00");
      return;
    case wire::kAbandon:
      Log("'{'");
      return;
    default:
      break;
  }
  const Command* c = Lookup(byte);
  if (!c) {
    Log(Hex(byte, 2, "drop "));
    return;
  }
  command_ = c;
  operand_count_ = 0;
  if (c->operand_bytes == 0) Execute();
}

// Sync ends the run even under the hang option and also clears frozen_, so the monitor takes
// commands again. A break under that option is only logged as ignored.
void Monitor::ReceiveWhileRunning(uint8_t byte) {
  if (byte == wire::kSync) {
    running_ = false;
    frozen_ = false;
    line_ = Hex(cpu_.pc(), 8, "sync AA while running: target stopped at pc=");
    Send(wire::kSync);
    FinishLine();
    return;
  }
  if (byte == wire::kBreak && !options_.hang) {
    Log("break FE");
    Stop(wire::kStopBreakSignal, "break signal");
    return;
  }
  Log(Hex(byte, 2, "ignored while running "));
}

void Monitor::Stop(uint8_t stop_byte, const char* why) {
  // running_ stays set on purpose: later bytes are still treated as arriving during a run, while
  // frozen_ keeps Pump from executing anything.
  if (options_.hang) {
    frozen_ = true;   // the target stays stopped, the debugger hears nothing
    Log(std::string("target stopped (").append(why).append("), not reported: hang"));
    return;
  }
  running_ = false;
  line_ = Hex(stop_byte, 2, "stop ") + " (" + why + Hex(cpu_.pc(), 8, ") pc=");
  if (stop_byte == wire::kStopException || stop_byte == wire::kStopUnknown)
    line_ += Hex(cpu_.sysreg(kEcr), 8, " ecr=");
  Send(stop_byte);
  reply_.clear();   // the stop byte is the line itself
  reply_bytes_ = 0;
  Log(line_);
  line_.clear();
}

// Returns true only when the instruction budget ran out, meaning there is more to run at once. The
// time-out looks at command_, so it covers operands and 'Q' data but not a 'P' reply waiting to be
// collected.
bool Monitor::Pump(uint64_t max_instructions) {
  if (command_ && host::Tick() - last_byte_tick_ >= options_.inter_byte_timeout_ms)
    Abandon("time-out");
  if (!running_ || frozen_) return false;
  const CpuEvent e = cpu_.Run(max_instructions);
  switch (e) {
    case CpuEvent::kBudget: return true;
    case CpuEvent::kHalt: return false;   // waits for an interrupt; only a break ends it
    case CpuEvent::kBreak: Stop(wire::kStopBreakpoint, "break"); break;
    case CpuEvent::kException: Stop(wire::kStopException, "exception"); break;
    case CpuEvent::kDebugTrap: Stop(wire::kStopUnknown, "exception while NP=1"); break;
  }
  return false;
}

// Abandon comes first because it logs the command being lost. Unlike Abandon alone, this also
// discards queued output and ends a run; memory and registers keep their contents.
void Monitor::Hangup() {
  Abandon("hang-up");
  Log("hang-up");
  out_.clear();
  running_ = false;
  frozen_ = false;
}

// ---- commands ----

void Monitor::Execute() {
  const Command& c = *command_;
  line_ = CommandLabel(c.byte);
  // Operands are logged as 32-bit words, then a rest of one or two bytes: the 5 bytes of 'L' show
  // as an address and a byte. The long register list of 0x60 is left out, and its pc and sp are
  // added below.
  for (size_t i = 0; i + 4 <= operand_count_ && c.byte != 0x60; i += 4)
    line_ += Hex(Operand32(i), 8, " ");
  if (operand_count_ % 4 == 1) line_ += Hex(operands_[operand_count_ - 1], 2, " ");
  if (operand_count_ % 4 == 2) line_ += Hex(Operand16(operand_count_ - 2), 4, " ");
  bool done = true;
  const uint32_t a = operand_count_ >= 4 ? Operand32(0) : 0;
  switch (c.byte) {
    // The address is rounded down to the access size here and in the other 16- and 32-bit
    // accesses: a read32 at 0x1003 reads 0x1000.
    case 'A': Send16(memory_.Read16(a & ~1u)); SendAck(); break;
    case 'B': Send32(memory_.Read32(a & ~3u)); SendAck(); break;
    case 'C': Send(memory_.Read8(a)); SendAck(); break;
    case 'D': memory_.Write16(a & ~1u, static_cast<uint16_t>(Operand16(4))); SendAck(); break;
    case 'E': memory_.Write32(a & ~3u, Operand32(4)); SendAck(); break;
    case wire::kByteWrite: memory_.Write8(a, operands_[4]); SendAck(); break;
    case 'F': Send(static_cast<uint8_t>(io_.Read(a, 1))); SendAck(); break;
    case 'G': Send16(io_.Read(a & ~1u, 2)); SendAck(); break;
    case 'H': Send32(io_.Read(a & ~3u, 4)); SendAck(); break;
    case 'I': io_.Write(a, operands_[4], 1); SendAck(); break;
    case 'J': io_.Write(a & ~1u, Operand16(4), 2); SendAck(); break;
    case 'K': io_.Write(a & ~3u, Operand32(4), 4); SendAck(); break;
    // The end is exclusive: 0x1000 to 0x1010 gives 16 bytes. An end at or below the start gives
    // just the ack.
    case 'P': {
      const uint32_t end = Operand32(4);
      if (end > a) {
        block_address_ = a;
        block_left_ = end - a;
        reply_ = std::string(" ").append(std::to_string(block_left_)).append(" data bytes, ack");
        // Cleared so that the time-out does not apply; line_ is kept for Transmit to finish.
        command_ = nullptr;
        return;   // produced by Transmit; the line is logged when it is done
      }
      SendAck();
      break;
    }
    case 'Q': {
      const uint32_t end = Operand32(4);
      if (end > a) {
        data_address_ = a;
        data_left_ = end - a;
        // Keeps command_ and line_ alive until Receive has stored the last data byte and sent the
        // ack.
        done = false;   // the data follows
        break;
      }
      SendAck();
      break;
    }
    case 'R': case 'S': case 'T': {
      const unsigned unit = c.byte == 'R' ? 1 : c.byte == 'S' ? 2 : 4;
      uint32_t value = Operand32(8);
      if (unit == 1) value &= 0xFF;
      if (unit == 2) value &= 0xFFFF;
      // Only the start is aligned. A fill32 from 0x1002 to 0x100A writes the words at 0x1000 and
      // 0x1004, as the next one would end past the end.
      const uint32_t start = a & ~(unit - 1);
      const uint64_t stored = memory_.Fill(start, Operand32(4), value, unit);
      if (options_.stall_fill) {
        reply_ = " (fill stalled)";
        break;
      }
      // One busy byte is sent even if nothing was stored, plus one for each full 64 KB: 0x20000
      // bytes stored give three.
      for (uint64_t i = 0; i <= stored / kFillBytesPerBusy; ++i) Send(wire::kFillBusy);
      SendAck();
      break;
    }
    case 'U': case 'w': case 'b':
      SendAck();
      break;
    case 'q':
      for (unsigned i = 0; i < 32; ++i) Send32(cpu_.reg(i));
      Send32(cpu_.pc());
      SendAck();
      break;
    // The operands have the layout of the 'q' reply: 32 registers, then pc at byte 128. Word 0 is
    // skipped, so register 0 is not written.
    case 0x60:
      for (unsigned i = 1; i < 32; ++i) cpu_.set_reg(i, Operand32(4 * i));
      cpu_.set_pc(Operand32(128));
      line_ += Hex(Operand32(128), 8, " pc=") + Hex(Operand32(12), 8, " sp=");
      SendAck();
      break;
    case 'r':
      for (unsigned n : {kEipc, kEipsw, kFepc, kFepsw, kEcr, kPsw, kPir, kTkcw, kDpc, kDpsw, kHccw})
        Send32(cpu_.sysreg(n));
      SendAck();
      break;
    case 'a': {
      // Seven registers for 28 operand bytes, fewer than the eleven 'r' sends, so that reply
      // cannot be passed back as it is.
      const unsigned order[] = {kEipc, kEipsw, kFepc, kFepsw, kPsw, kTkcw, kHccw};
      for (unsigned i = 0; i < 7; ++i) cpu_.WriteSysreg(order[i], Operand32(4 * i));
      SendAck();
      break;
    }
    // No ack is sent; the debugger next hears a stop byte or the answer to a sync.
    case 'g':
      cpu_.Wake();
      running_ = true;
      frozen_ = false;
      line_ += Hex(cpu_.pc(), 8, " pc=");
      break;
    // This and the two sum commands answer with a fixed number of words (2, 3 and 1) and no ack.
    case '|':
      Send32(options_.board_kind);
      Send32(kRomIdAddress);
      break;
    case '}': {
      const uint32_t sum = memory_.Sum(kRomSumStart, kRomSumEnd);
      Send32(kRomSumStart);
      Send32(kRomSumEnd);
      Send32(options_.bad_checksum ? sum + 1 : sum);
      break;
    }
    case '~':
      Send32(memory_.Sum(a, Operand32(4)));
      break;
    default:
      break;
  }
  if (done) {
    FinishLine();
    command_ = nullptr;
  }
}

}  // namespace board
