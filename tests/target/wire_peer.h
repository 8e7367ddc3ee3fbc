#pragma once
// A scripted far end of the link for wire tests. It stands in for the communication library's
// nine functions: every byte the debugger sends must be the next one the script expects, and
// the peer answers, byte by byte, what the script says, only once everything expected before
// the answer has arrived. A read with nothing to answer times out (on the fake clock, which
// the tests run: each answered byte moves it on by one millisecond of line time).
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace wirepeer {

class Script {
 public:
  // The debugger must send these bytes next.
  Script& Expect(std::initializer_list<int> bytes);
  Script& ExpectWord(uint16_t value);
  Script& ExpectDword(uint32_t value);
  // A command byte followed by its 32-bit operands.
  Script& ExpectCommand(uint8_t command, std::initializer_list<uint32_t> operands = {});

  // The peer answers these bytes.
  Script& Answer(std::initializer_list<int> bytes);
  Script& Answer(const std::vector<uint8_t>& bytes);
  Script& AnswerWord(uint16_t value);
  Script& AnswerDword(uint32_t value);
  // Once the script has run out, every read gets this byte, for ever.
  Script& AnswerForever(uint8_t byte);

  struct Step {
    bool fromDebugger;
    uint8_t byte;
  };
  const std::vector<Step>& steps() const { return steps_; }
  bool answersForever() const { return forever_; }
  uint8_t foreverByte() const { return foreverByte_; }

 private:
  std::vector<Step> steps_;
  bool forever_ = false;
  uint8_t foreverByte_ = 0;
};

// Makes the script the peer's, from its start; the channel counts as open.
void Install(const Script& script);
// True when every step of the script has been taken.
bool Finished();
// The first byte the debugger sent that the script did not expect, described; "" when none.
std::string Mismatch();
// Every byte the debugger sent, in order (a break signal as 0xFE).
const std::vector<uint8_t>& SentBytes();

}  // namespace wirepeer
