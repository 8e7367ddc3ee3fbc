// The main of the fuzz targets in a build without libFuzzer: runs the target over every file
// of the folders (or files) named, then over mutations of each: single bytes changed, bits
// flipped, pieces cut out or repeated, the file cut short, by a fixed pseudo-random sequence,
// so a run is the same every time. Any sanitizer report ends the program as under the fuzzer.
// Each file of a folder (or file) named with -reach= must reach the reader as it is: a run
// that the target did not count as reaching it (fuzz::NoteReached) fails the program.
//
//   NAME_fuzz [-mutations=N] [-reach=FOLDER|FILE]... FOLDER|FILE...
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

struct Random {
  uint64_t state;
  uint32_t Next() {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return static_cast<uint32_t>(state >> 33);
  }
  size_t Below(size_t n) { return n ? Next() % n : 0; }
};

void Mutate(std::vector<uint8_t>& d, Random& r) {
  int edits = 1 + static_cast<int>(r.Below(4));
  for (int e = 0; e < edits; ++e) {
    if (d.empty()) {
      d.push_back(static_cast<uint8_t>(r.Next()));
      continue;
    }
    size_t at = r.Below(d.size());
    switch (r.Below(6)) {
      case 0: d[at] = static_cast<uint8_t>(r.Next()); break;
      case 1: d[at] ^= static_cast<uint8_t>(1u << r.Below(8)); break;
      case 2: {
        // An "interesting" value: the ends of the byte, word and dword ranges.
        static const uint8_t values[] = {0x00, 0x01, 0x7F, 0x80, 0xFF, 0xFE};
        size_t n = std::min<size_t>(1 + r.Below(4), d.size() - at);
        uint8_t v = values[r.Below(sizeof values)];
        std::fill_n(d.begin() + static_cast<long>(at), n, v);
        break;
      }
      case 3: d.erase(d.begin() + static_cast<long>(at), d.begin() + static_cast<long>(at + std::min<size_t>(1 + r.Below(16), d.size() - at))); break;
      case 4: {
        size_t n = std::min<size_t>(1 + r.Below(16), d.size() - at);
        std::vector<uint8_t> piece(d.begin() + static_cast<long>(at), d.begin() + static_cast<long>(at + n));
        d.insert(d.begin() + static_cast<long>(r.Below(d.size())), piece.begin(), piece.end());
        break;
      }
      default: d.resize(at); break;
    }
  }
}

struct Input {
  std::filesystem::path path;
  bool mustReach = false;
};

bool ReadAll(const std::filesystem::path& p, std::vector<uint8_t>& out) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  long mutations = 0;
  std::vector<Input> files;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "-mutations=", 11) == 0) {
      mutations = std::strtol(argv[i] + 11, nullptr, 10);
      continue;
    }
    const bool mustReach = std::strncmp(argv[i], "-reach=", 7) == 0;
    // Absolute: a target may enter a folder of its own.
    std::filesystem::path p = std::filesystem::absolute(argv[i] + (mustReach ? 7 : 0));
    if (std::filesystem::is_directory(p)) {
      for (const auto& e : std::filesystem::directory_iterator(p))
        if (e.is_regular_file()) files.push_back({e.path(), mustReach});
    } else {
      files.push_back({p, mustReach});
    }
  }
  std::sort(files.begin(), files.end(), [](const Input& a, const Input& b) { return a.path < b.path; });
  if (files.empty()) {
    std::fprintf(stderr, "%s: no inputs\n", argv[0]);
    return 2;
  }
  long runs = 0;
  int unreached = 0;
  for (const auto& [f, mustReach] : files) {
    std::vector<uint8_t> seed;
    if (!ReadAll(f, seed)) {
      std::fprintf(stderr, "%s: cannot read %s\n", argv[0], f.c_str());
      return 2;
    }
    const unsigned long reachedBefore = fuzz::ReachedCount();
    LLVMFuzzerTestOneInput(seed.data(), seed.size());
    ++runs;
    if (mustReach && fuzz::ReachedCount() == reachedBefore) {
      std::fprintf(stderr, "%s: %s did not reach the reader\n", argv[0], f.c_str());
      ++unreached;
    }
    Random r{std::hash<std::string>{}(f.filename().string())};
    for (long m = 0; m < mutations; ++m) {
      std::vector<uint8_t> d = seed;
      Mutate(d, r);
      LLVMFuzzerTestOneInput(d.data(), d.size());
      ++runs;
    }
  }
  if (unreached) return 1;
  std::printf("%s: %ld inputs from %zu files, no finding\n", argv[0], runs, files.size());
  return 0;
}
