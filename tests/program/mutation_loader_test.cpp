// Thousands of truncated and bit-flipped copies of the fixtures go through the ELF and DWARF
// readers: each ends with a result, never a crash, a hang or a read outside its data (the
// sanitizers watch). A truncated file is always the format error.
#include <random>

#include "tests/program/loader_support.h"

namespace {

using namespace loadertest;

class Mutation : public LoaderTest {
 public:
  int LoadBytes(const std::vector<uint8_t>& bytes, uint16_t kind) {
    program::ResetSymbolTables();
    program::Load.LoadFlags = program::kLoadSymbolsOnly;
    WriteBytes(dir_.File("m.elf"), bytes);
    return LoadFile(dir_.File("m.elf"), kind);
  }
};

constexpr uint16_t kKinds[] = {program::kObjectDefault, program::kObjectGcc, program::kObjectXC};

// Each fixture in a case of its own, so that the cases run side by side.
void TruncatedCopiesAreFormatErrors(Mutation& t, const char* fixture) {
  {
    const std::vector<uint8_t> bytes = ReadBytes(FixturePath(fixture));
    ASSERT_FALSE(bytes.empty()) << fixture;
    const size_t step = std::max<size_t>(1, bytes.size() / 400);
    int n = 0;
    for (size_t cut = 0; cut < bytes.size(); cut += step, ++n) {
      std::vector<uint8_t> copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
      EXPECT_EQ(t.LoadBytes(copy, kKinds[n % 3]), program::kLoadFormatError) << fixture << " cut at " << cut;
    }
  }
}

void BitFlippedCopiesEndWithAResult(Mutation& t, const char* fixture) {
  std::mt19937 random(830);
  {
    const std::vector<uint8_t> bytes = ReadBytes(FixturePath(fixture));
    ASSERT_FALSE(bytes.empty()) << fixture;
    std::map<int, int> results;
    for (int n = 0; n < 800; ++n) {
      std::vector<uint8_t> copy = bytes;
      const int flips = 1 + static_cast<int>(random() % 4);
      for (int f = 0; f < flips; ++f) {
        const size_t at = random() % copy.size();
        if (n % 2) {
          copy[at] ^= static_cast<uint8_t>(1u << (random() % 8));
        } else {
          copy[at] = static_cast<uint8_t>(random());  // a whole byte: lengths, codes, forms
        }
      }
      const int r = t.LoadBytes(copy, kKinds[n % 3]);
      EXPECT_TRUE(r == 0 || r == program::kLoadFormatError || r == program::kLoadAreaFull) << fixture << " " << n << ": " << r;
      ++results[r];
    }
    // Most copies still load: the flips land anywhere, the checks stop only what is broken.
    EXPECT_GT(results[0], 150) << fixture;
  }
}

TEST_F(Mutation, TruncatedCompiledProgram) { TruncatedCopiesAreFormatErrors(*this, "sample.elf"); }
TEST_F(Mutation, TruncatedBoardProgram) { TruncatedCopiesAreFormatErrors(*this, "boardprog.elf"); }
TEST_F(Mutation, BitFlippedCompiledProgram) { BitFlippedCopiesEndWithAResult(*this, "sample.elf"); }
TEST_F(Mutation, BitFlippedBoardProgram) { BitFlippedCopiesEndWithAResult(*this, "boardprog.elf"); }

}  // namespace
