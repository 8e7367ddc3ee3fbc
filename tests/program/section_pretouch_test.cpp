// The helper that reads a mapping's sections ahead of the loader's readers.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "program/section_pretouch.h"

namespace {

const size_t kPage = static_cast<size_t>(sysconf(_SC_PAGESIZE));

// Memory whose pages are mapped only when first read.
struct Untouched {
  explicit Untouched(size_t n) : bytes(n) {
    at = static_cast<uint8_t*>(mmap(nullptr, n, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0));
  }
  ~Untouched() {
    if (at != MAP_FAILED) munmap(at, bytes);
  }
  size_t Mapped(size_t from, size_t n) const {
    std::vector<unsigned char> in(n / kPage);
    if (mincore(at + from, n, in.data()) != 0) return 0;
    size_t count = 0;
    for (unsigned char c : in) count += c & 1;
    return count * kPage;
  }
  uint8_t* at;
  size_t bytes;
};

// Sections of different sizes, given one after another while the helper runs, are each read
// through to their last page; one too small to gain from it is left to its reader.
TEST(SectionPretouch, ReadsEverySectionItIsGivenToTheEnd) {
  struct Part {
    size_t from, size;
    bool read;
  };
  const Part parts[] = {{0, 24 * 0x100000, true}, {24 * 0x100000, 3 * 0x100000 + 5 * 4096, true},
                        {28 * 0x100000, 0x40000, true}, {29 * 0x100000, 0x3F000, false}};
  Untouched area(30 * 0x100000);
  ASSERT_NE(area.at, MAP_FAILED);
  for (const Part& p : parts) program::PretouchSection(area.at + p.from, p.size);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  auto done = [&] {
    for (const Part& p : parts)
      if (p.read && area.Mapped(p.from, p.size) < p.size) return false;
    return true;
  };
  while (!done() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  program::StopPretouch();
  for (const Part& p : parts) EXPECT_EQ(area.Mapped(p.from, p.size), p.read ? p.size : 0) << p.from;
}

// Once stopped, the helper reads nothing more: the mapping can end at once, in every round,
// wherever the helper was (a read after the end would stop this test with a fault).
TEST(SectionPretouch, StopWaitsForTheHelperBeforeTheMappingEnds) {
  for (int round = 0; round < 40; ++round) {
    Untouched area(16 * 0x100000);
    ASSERT_NE(area.at, MAP_FAILED);
    program::PretouchSection(area.at, area.bytes / 2);
    program::PretouchSection(area.at + area.bytes / 2, area.bytes / 2);
    if (round % 2) std::this_thread::sleep_for(std::chrono::microseconds(200 * round));
    program::StopPretouch();
    munmap(area.at, area.bytes);
    area.at = static_cast<uint8_t*>(MAP_FAILED);
  }
}

}  // namespace
