// Instructions decoded and formatted per second: a listing over a code image that mixes the
// instruction groups the way compiled code does.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "target/disassembler.h"
#include "target/disassembler_listing.h"
#include "target/disassembler_text.h"

using namespace target;

namespace {

constexpr uint32_t kBase = 0xFE000000;
std::vector<uint16_t> image;

bool ReadCode(uint32_t address, uint16_t* value) {
  uint32_t index = (address - kBase) / 2;
  if (address < kBase || index >= image.size()) return false;
  *value = image[index];
  return true;
}

void BuildImage() {
  // One pass of typical code: moves, arithmetic, loads and stores, branches, calls, and a
  // few of the long-tail extended forms.
  const uint16_t pattern[] = {
      0x00E6,                  // MOV r6,r7
      0x415F,                  // MOV -1,r10
      0xA064, 0xFFF6,          // MOVEA -A,r4,r3
      0xCD43, 0x0008,          // LD.W 8[r3],r10
      0xDCE3, 0xFFFC,          // ST.W r7,-4[r3]
      0x04C5,                  // ADD r5,r6
      0x95FC,                  // BNE
      0xAFFF, 0xFFF8,          // JAL
      0xBCC0, 0x1234,          // MOVHI
      0xF841, 0x4003,          // SATADD3
      0x6C41, 0x7FC0,          // ITLVL.B (far down the table)
      0xF801, 0xE800,          // DCWB (the last extended entry)
      0x181F,                  // JMP [r31]
  };
  for (int i = 0; i < 4096; ++i) image.insert(image.end(), std::begin(pattern), std::end(pattern));
}

}  // namespace

int main() {
  BuildImage();
  DisasmHooks.ReadCodeHalfword = ReadCode;
  const uint32_t end = kBase + static_cast<uint32_t>(image.size()) * 2;
  char line[kListingLineSize];
  uint64_t count = 0;
  size_t checksum = 0;
  auto start = std::chrono::steady_clock::now();
  double seconds = 0;
  do {
    Listing.CodeAddress = kBase;
    while (Listing.CodeAddress < end) {
      PrintListingLine(true, line, sizeof line);
      checksum += std::strlen(line);
      ++count;
    }
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  } while (seconds < 1.0);
  std::printf("listing lines: %.0f instructions/s (%llu in %.2f s, checksum %zu)\n", count / seconds,
              static_cast<unsigned long long>(count), seconds, checksum);

  // Length and kind only, as the step planner and the back-trace ask.
  count = 0;
  uint64_t sum = 0;
  start = std::chrono::steady_clock::now();
  do {
    for (size_t i = 0; i + 1 < image.size(); ++i) {
      InstructionInfo info = DescribeInstruction(kBase + static_cast<uint32_t>(i) * 2, image[i], image[i + 1]);
      sum += static_cast<uint64_t>(info.length) + info.target;
      ++count;
    }
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  } while (seconds < 1.0);
  std::printf("describe: %.0f instructions/s (%llu in %.2f s, checksum %llu)\n", count / seconds,
              static_cast<unsigned long long>(count), seconds, static_cast<unsigned long long>(sum));
  return 0;
}
