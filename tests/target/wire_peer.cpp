/*
 * Plays a script of single-byte steps as the far end of the link, with one shared state holding
 * the script, a cursor, the bytes sent and the first mismatch. Sends and receives move the same
 * cursor, so order is checked across both directions: a send has to meet an expected byte, and a
 * receive takes an answer byte. Installing a script replaces the whole state and has to come
 * before the exchange. After a mismatch the cursor stays put for sends, and later ones fail too.
 */
#include "tests/target/wire_peer.h"

#include <cstdio>

#include "commdrv/vxodrv.h"
#include "host/tick.h"

namespace wirepeer {

namespace {

constexpr uint32_t kLineTimeMs = 1;

struct PeerState {
  Script script;
  size_t at = 0;  // the next step
  std::string mismatch;
  std::vector<uint8_t> sent;
  int lastError = kDrvOk;
};
PeerState peer;

std::string Hex(uint8_t byte) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X", byte);
  return text;
}

int Fail(int code) {
  peer.lastError = code;
  return code;
}

// Consecutive answer bytes at the cursor.
size_t AnswerBytesReady() {
  // Counting stops at the next expected send, so answers scripted behind it stay invisible until
  // that byte has arrived.
  size_t n = 0;
  const auto& steps = peer.script.steps();
  while (peer.at + n < steps.size() && !steps[peer.at + n].fromDebugger) ++n;
  return n;
}

int Receive(uint8_t* byte, int timeoutMs) {
  const auto& steps = peer.script.steps();
  if (peer.at < steps.size() && !steps[peer.at].fromDebugger) {
    *byte = steps[peer.at++].byte;
  } else if (peer.at >= steps.size() && peer.script.answersForever()) {
    *byte = peer.script.foreverByte();
  } else {
    // The whole wait passes on the fake clock at once, so the caller's deadlines expire without
    // real sleeping.
    host::AdvanceFakeClock(static_cast<uint32_t>(timeoutMs));
    return Fail(kDrvReceiveTimeout);
  }
  // Served bytes cost time too; otherwise a caller reading endless busy bytes would never reach
  // its deadline.
  host::AdvanceFakeClock(kLineTimeMs);
  return Fail(kDrvOk);
}

int Send(uint8_t byte) {
  // Recorded before any check, so rejected bytes are kept as well and the mismatch text numbers
  // bytes from 1.
  peer.sent.push_back(byte);
  if (!peer.mismatch.empty()) return Fail(kDrvTransmitFailed);
  const auto& steps = peer.script.steps();
  std::string why;
  if (peer.at >= steps.size()) {
    why = "nothing more expected";
  } else if (!steps[peer.at].fromDebugger) {
    why = "an answer was still unread";
  } else if (steps[peer.at].byte != byte) {
    why = "expected " + Hex(steps[peer.at].byte);
  }
  if (!why.empty()) {
    peer.mismatch = "byte " + std::to_string(peer.sent.size()) + " sent " + Hex(byte) + ": " + why;
    return Fail(kDrvTransmitFailed);
  }
  // Only a matching byte moves the cursor.
  ++peer.at;
  return Fail(kDrvOk);
}

Script& AddBytes(Script& script, bool fromDebugger, std::initializer_list<int> bytes,
                 std::vector<Script::Step>& steps) {
  for (int b : bytes) steps.push_back({fromDebugger, static_cast<uint8_t>(b)});
  return script;
}

}  // namespace

Script& Script::Expect(std::initializer_list<int> bytes) { return AddBytes(*this, true, bytes, steps_); }

Script& Script::ExpectWord(uint16_t value) { return Expect({value & 0xFF, value >> 8}); }

// Low half first, each half low byte first: 0xCAFEF00D is expected as 0D F0 FE CA.
Script& Script::ExpectDword(uint32_t value) {
  ExpectWord(static_cast<uint16_t>(value));
  return ExpectWord(static_cast<uint16_t>(value >> 16));
}

Script& Script::ExpectCommand(uint8_t command, std::initializer_list<uint32_t> operands) {
  Expect({command});
  for (uint32_t operand : operands) ExpectDword(operand);
  return *this;
}

Script& Script::Answer(std::initializer_list<int> bytes) { return AddBytes(*this, false, bytes, steps_); }

Script& Script::Answer(const std::vector<uint8_t>& bytes) {
  for (uint8_t b : bytes) steps_.push_back({false, b});
  return *this;
}

Script& Script::AnswerWord(uint16_t value) { return Answer({value & 0xFF, value >> 8}); }

Script& Script::AnswerDword(uint32_t value) {
  AnswerWord(static_cast<uint16_t>(value));
  return AnswerWord(static_cast<uint16_t>(value >> 16));
}

Script& Script::AnswerForever(uint8_t byte) {
  forever_ = true;
  foreverByte_ = byte;
  return *this;
}

void Install(const Script& script) {
  // Clears what an earlier exchange left behind; the script is copied, so the argument may be a
  // temporary.
  peer = PeerState{};
  peer.script = script;
}

// A surplus send leaves this true, so a test has to look at Mismatch() as well; an endless answer
// is not counted as a step.
bool Finished() { return peer.at == peer.script.steps().size(); }

std::string Mismatch() { return peer.mismatch; }

const std::vector<uint8_t>& SentBytes() { return peer.sent; }

}  // namespace wirepeer

// The nine exports of the communication library, served by the script.
using wirepeer::peer;

int VxeOpenCommonDriver(int, int) { return wirepeer::Fail(kDrvOk); }
int VxeCloseCommonDriver(void) { return wirepeer::Fail(kDrvOk); }
int VxePutCharCommonDriver(int byte) { return wirepeer::Send(static_cast<uint8_t>(byte)); }

int VxePutBlockCommonDriver(const uint8_t* data, int count) {
  for (int i = 0; i < count; ++i) {
    if (int result = wirepeer::Send(data[i]); result != kDrvOk) return result;
  }
  return kDrvOk;
}

int VxeGetCheckCommonDriver(void) {
  // An endless answer reports one waiting byte, and only after the scripted steps have run out.
  if (wirepeer::AnswerBytesReady() > 0) return static_cast<int>(wirepeer::AnswerBytesReady());
  return peer.at >= peer.script.steps().size() && peer.script.answersForever() ? 1 : 0;
}

int VxeGetBlockCommonDriver(uint8_t* buffer, int count, int timeoutMs) {
  // The time-out applies to each byte anew. With 8 answers for a count of 16, eight bytes are
  // stored and the ninth read fails.
  for (int i = 0; i < count; ++i) {
    if (int result = wirepeer::Receive(buffer + i, timeoutMs); result != kDrvOk) return result;
  }
  return kDrvOk;
}

int VxeGetCharCommonDriver(uint8_t* byte, int timeoutMs) { return wirepeer::Receive(byte, timeoutMs); }

// The serial break goes out as the byte 0xFE.
int VxeSendBreakCommonDriver(void) { return wirepeer::Send(0xFE); }

int VxeGetLastErrorCode(void) { return peer.lastError; }
