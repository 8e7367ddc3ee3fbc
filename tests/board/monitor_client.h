/*
 * Turns typed calls into the byte exchanges of the protocol and puts the replies back together,
 * with the traffic going through a Transport that the test supplies. Client sends a command, then
 * reads the reply and the closing ack in the order they arrive. It buffers nothing between calls,
 * so a reply or ack left unread is taken as the start of the next answer. Bytes that do not come
 * in time show up as nullopt or false.
 */
#pragma once
// A small client of the monitor protocol for tests, written from the command table: one
// command byte, little-endian operands, the reply, then (for most commands) one ack byte.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

namespace montest {

class Transport {
 public:
  virtual ~Transport() = default;
  virtual void Write(const std::vector<uint8_t>& bytes) = 0;
  // Reads exactly n bytes; false when they do not all come in time.
  virtual bool Read(uint8_t* out, size_t n, int timeout_ms) = 0;
};

inline void Put32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}
inline void Put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}

// Keeps a reference to the transport, which must therefore outlive the client.
class Client {
 public:
  explicit Client(Transport& t, int timeout_ms = 3000) : t_(t), timeout_(timeout_ms) {}

  void Raw(std::initializer_list<uint8_t> bytes) { t_.Write(std::vector<uint8_t>(bytes)); }
  void Send(const std::vector<uint8_t>& bytes) { t_.Write(bytes); }
  // A negative timeout selects the client's default, while 0 is passed on as given.
  std::optional<uint8_t> Byte(int timeout_ms = -1) {
    uint8_t b;
    if (!t_.Read(&b, 1, timeout_ms < 0 ? timeout_ms_() : timeout_ms)) return std::nullopt;
    return b;
  }
  // The size can be at most 4, the length of the buffer. With size 2, the bytes EF BE give 0xBEEF.
  std::optional<uint32_t> Value(unsigned size) {
    uint8_t b[4] = {};
    if (!t_.Read(b, size, timeout_ms_())) return std::nullopt;
    uint32_t v = 0;
    for (unsigned i = 0; i < size; ++i) v |= static_cast<uint32_t>(b[i]) << (8 * i);
    return v;
  }
  // Any byte value counts as an acknowledgement; only a timeout fails.
  bool Ack() { return Byte().has_value(); }

  // The two zero bytes go out only after the echo, and no answer to them is read. An older byte
  // still waiting would be taken for the echo and make this fail.
  bool Sync() {
    Raw({0xAA});
    const auto b = Byte();
    if (!b || *b != 0xAA) return false;
    Raw({0x00, 0x00});
    return true;
  }

  // Command with 32-bit operands (and an optional trailing 8- or 16-bit one).
  void Command(uint8_t c, std::initializer_list<uint32_t> ops32, int tail_size = 0,
               uint32_t tail = 0) {
    std::vector<uint8_t> v{c};
    for (uint32_t x : ops32) Put32(v, x);
    // The tail is cut to its size, and a tail_size other than 1 or 2 appends nothing.
    if (tail_size == 1) v.push_back(static_cast<uint8_t>(tail));
    if (tail_size == 2) Put16(v, tail);
    t_.Write(v);
  }

  std::optional<uint32_t> ReadMem(unsigned unit, uint32_t address) {
    Command(unit == 4 ? 'B' : unit == 2 ? 'A' : 'C', {address});
    const auto v = Value(unit);
    if (!v || !Ack()) return std::nullopt;
    return v;
  }
  bool WriteMem(unsigned unit, uint32_t address, uint32_t value) {
    if (unit == 4)
      Command('E', {address, value});
    else if (unit == 2)
      Command('D', {address}, 2, value);
    else
      Command('L', {address}, 1, value);
    return Ack();
  }
  std::optional<std::vector<uint8_t>> BlockRead(uint32_t start, uint32_t end) {
    Command('P', {start, end});
    // Here end is exclusive and must not be below start, because the unsigned difference would
    // wrap to a huge size.
    std::vector<uint8_t> data(end - start);
    if (!data.empty() && !t_.Read(data.data(), data.size(), timeout_ms_())) return std::nullopt;
    if (!Ack()) return std::nullopt;
    return data;
  }
  bool BlockWrite(uint32_t start, const std::vector<uint8_t>& data) {
    Command('Q', {start, start + static_cast<uint32_t>(data.size())});
    t_.Write(data);
    return Ack();
  }
  // Returns the acknowledgement bytes up to and including the closing 0.
  std::optional<std::vector<uint8_t>> Fill(uint8_t c, uint32_t start, uint32_t end,
                                           uint32_t value) {
    Command(c, {start, end, value});
    std::vector<uint8_t> acks;
    // Each byte received starts a new timeout, so a long fill may take longer than one timeout in
    // total as long as its busy bytes keep coming.
    while (true) {
      const auto b = Byte();
      if (!b) return std::nullopt;
      acks.push_back(*b);
      if (*b == 0) return acks;
    }
  }
  std::optional<std::vector<uint32_t>> Registers(uint8_t c, unsigned count) {
    Command(c, {});
    std::vector<uint32_t> regs;
    for (unsigned i = 0; i < count; ++i) {
      const auto v = Value(4);
      if (!v) return std::nullopt;
      regs.push_back(*v);
    }
    if (!Ack()) return std::nullopt;
    return regs;
  }
  bool WriteRegisters(uint8_t c, const std::vector<uint32_t>& values) {
    // No count is sent, so the caller must pass exactly as many values as the command expects.
    std::vector<uint8_t> v{c};
    for (uint32_t x : values) Put32(v, x);
    t_.Write(v);
    return Ack();
  }
  // 'b' (ack) then 'g'.
  bool Go() {
    Raw({'b'});
    if (!Ack()) return false;
    Raw({'g'});
    return true;
  }
  // Reads the stop byte and answers it with 'U' and 'w'.
  std::optional<uint8_t> Stop(int timeout_ms) {
    // The given timeout covers only the wait for the stop byte. The two acks use the default, and
    // a missing one gives nullopt even though the target did stop.
    const auto b = Byte(timeout_ms);
    if (!b) return std::nullopt;
    Raw({'U'});
    if (!Ack()) return std::nullopt;
    Raw({'w'});
    if (!Ack()) return std::nullopt;
    return b;
  }

 private:
  int timeout_ms_() const { return timeout_; }
  Transport& t_;
  int timeout_;
};

}  // namespace montest
