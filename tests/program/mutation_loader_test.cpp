// Thousands of truncated and bit-flipped copies of the fixtures go through the object readers
// as the load command calls them (COFF, ELF with DWARF 2 or 1, the vendor sections): each
// ends with a result, never a crash, a hang or a read outside its data (the sanitizers
// watch). A truncated file is always the format error.
#include <random>

#include "program/coff_reader.h"
#include "tests/program/loader_support.h"

namespace {

using namespace loadertest;

class Mutation : public LoaderTest {
 public:
  int LoadBytes(const std::vector<uint8_t>& bytes, uint16_t kind) {
    program::ResetSymbolTables();
    program::Load.LoadFlags = program::kLoadSymbolsOnly;
    WriteBytes(dir_.File("m.elf"), bytes);
    engine::Eng.ObjectKind = kind;
    // The vendor tool chain's files go to the ELF reader, all others through the COFF reader.
    if (kind == program::kObjectVendor) return LoadFile(dir_.File("m.elf"), kind);
    return program::ReadCoffFile(dir_.File("m.elf").c_str(), program::kReadSymbols);
  }
};

using Kinds = std::vector<uint16_t>;
const Kinds kKinds = {program::kObjectDefault, program::kObjectGcc, program::kObjectXC};
const Kinds kDwarf1Kinds = {program::kObjectDefault, program::kObjectGcc, program::kObjectCW};

// Each fixture in a case of its own, so that the cases run side by side.
void TruncatedCopiesAreFormatErrors(Mutation& t, const char* fixture, const Kinds& kinds = kKinds) {
  {
    const std::vector<uint8_t> bytes = ReadBytes(FixturePath(fixture));
    ASSERT_FALSE(bytes.empty()) << fixture;
    const size_t step = std::max<size_t>(1, bytes.size() / 400);
    int n = 0;
    for (size_t cut = 0; cut < bytes.size(); cut += step, ++n) {
      std::vector<uint8_t> copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
      EXPECT_EQ(t.LoadBytes(copy, kinds[static_cast<size_t>(n) % kinds.size()]), program::kLoadFormatError) << fixture << " cut at " << cut;
    }
  }
}

void BitFlippedCopiesEndWithAResult(Mutation& t, const char* fixture, const Kinds& kinds = kKinds) {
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
      const int r = t.LoadBytes(copy, kinds[static_cast<size_t>(n) % kinds.size()]);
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

const Kinds kCoffKinds = {program::kObjectDefault, program::kObjectGcc, program::kObjectXC, program::kObjectCW};
const Kinds kVendorKinds = {program::kObjectVendor};
TEST_F(Mutation, TruncatedCoffProgram) { TruncatedCopiesAreFormatErrors(*this, "coffprog.out", kCoffKinds); }
TEST_F(Mutation, TruncatedCoffProgramOlderLinePointers) { TruncatedCopiesAreFormatErrors(*this, "coffprog_lnno4.out", kCoffKinds); }
TEST_F(Mutation, TruncatedDwarf1Program) { TruncatedCopiesAreFormatErrors(*this, "dwarf1prog.elf", kDwarf1Kinds); }
TEST_F(Mutation, TruncatedDwarf1SourceInfo) { TruncatedCopiesAreFormatErrors(*this, "dwarf1prog_srcinfo.elf", kDwarf1Kinds); }
TEST_F(Mutation, TruncatedDwarf1FunctionTables) { TruncatedCopiesAreFormatErrors(*this, "dwarf1prog_cw.elf", kDwarf1Kinds); }
TEST_F(Mutation, TruncatedVendorProgram) { TruncatedCopiesAreFormatErrors(*this, "vendorprog.elf", kVendorKinds); }
TEST_F(Mutation, BitFlippedCoffProgram) { BitFlippedCopiesEndWithAResult(*this, "coffprog.out", kCoffKinds); }
TEST_F(Mutation, BitFlippedCoffProgramOlderLinePointers) { BitFlippedCopiesEndWithAResult(*this, "coffprog_lnno4.out", kCoffKinds); }
TEST_F(Mutation, BitFlippedDwarf1Program) { BitFlippedCopiesEndWithAResult(*this, "dwarf1prog.elf", kDwarf1Kinds); }
TEST_F(Mutation, BitFlippedDwarf1SourceInfo) { BitFlippedCopiesEndWithAResult(*this, "dwarf1prog_srcinfo.elf", kDwarf1Kinds); }
TEST_F(Mutation, BitFlippedDwarf1FunctionTables) { BitFlippedCopiesEndWithAResult(*this, "dwarf1prog_cw.elf", kDwarf1Kinds); }
TEST_F(Mutation, BitFlippedVendorProgram) { BitFlippedCopiesEndWithAResult(*this, "vendorprog.elf", kVendorKinds); }

}  // namespace
