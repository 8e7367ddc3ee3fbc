// Download speed of the monitor link: a block written to vxoboard paced at the given baud
// rate, reported in bytes a second and as a share of the line rate (baud / 10 bytes a second),
// the median of several runs on one connection.
//
//   link_download_bench [--baud N] [--bytes N] [--runs N] [path/to/vxoboard]
//
// Without --bytes the block takes about two seconds at the line rate.
#include <limits.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_row.h"
#include "host/child_process.h"
#include "target/monitor_link_state.h"
#include "target/vxe_interface.h"

namespace {

namespace fs = std::filesystem;

// Starts a board program as a child process, connects to it through the debugger's own link calls,
// and times block writes against the line rate. The child puts the path of its port in a link
// file, which main polls for before it opens channel 1. Each run writes a new pattern, reads two
// samples back and records its share of the line rate, and the median share becomes the printed
// row. Once the child is running, every return goes through finish, which stops it and removes the
// temporary folder.
constexpr uint32_t kLoadAddress = 0x00100000;
constexpr uint32_t kMaxBlock = 0x00300000;   // stays inside the board's 4 MB of RAM

std::string DefaultBoardProgram() {
  char self[PATH_MAX] = {};
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  // readlink adds no terminating zero, so its return value gives the length of the path.
  if (n <= 0) return "vxoboard";
  return (fs::path(std::string(self, static_cast<size_t>(n))).parent_path() / "vxoboard").string();
}

}  // namespace

int main(int argc, char** argv) {
  uint32_t baud = 115200;
  uint32_t blockSize = 0;
  int runs = 3;
  std::string program = DefaultBoardProgram();
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--baud" && i + 1 < argc) {
      baud = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    } else if (a == "--bytes" && i + 1 < argc) {
      blockSize = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    } else if (a == "--runs" && i + 1 < argc) {
      runs = std::atoi(argv[++i]);
    } else if (!a.empty() && a[0] != '-') {
      program = a;
    } else {
      std::fprintf(stderr, "usage: link_download_bench [--baud N] [--bytes N] [--runs N] [path/to/vxoboard]\n");
      return 2;
    }
  }
  // The debugger's channel speeds are multiples of 100 baud.
  if (baud < 1200 || baud % 100 != 0 || runs <= 0) {
    std::fprintf(stderr, "link_download_bench: bad --baud or --runs\n");
    return 2;
  }
  const double lineBytesPerSecond = baud / 10.0;
  // Rounds down to whole kilobytes and adds one: 115200 baud gives 23040, then 22528, then 23552
  // bytes. The added kilobyte also keeps 1200 baud, where the rounding gives 0, at the minimum.
  if (blockSize == 0) blockSize = static_cast<uint32_t>(lineBytesPerSecond * 2) / 1024 * 1024 + 1024;
  // The read-back below takes whole kilobytes and subtracts 1024 from the unsigned size, which
  // would wrap for a smaller block.
  if (blockSize < 1024 || blockSize > kMaxBlock) {
    std::fprintf(stderr, "link_download_bench: --bytes must lie between 1024 and %u\n", kMaxBlock);
    return 2;
  }
  fs::path folder = fs::temp_directory_path() / ("vxo-link-bench-" + std::to_string(getpid()));
  fs::create_directories(folder);
  fs::current_path(folder);
  std::string linkFile = (folder / "board.link").string();

  pid_t board = host::ForkTiedChild();
  if (board == 0) {
    // The board's own output is dropped so that it does not mix with the figures.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(127);
    execl(program.c_str(), program.c_str(), "--baud", std::to_string(baud).c_str(), "--link", linkFile.c_str(),
          static_cast<char*>(nullptr));
    // Reached only when execl failed. _exit leaves without flushing output buffers copied from the
    // parent; the parent notices only that no path appears.
    _exit(127);
  }
  std::string path;
  // Waits about 5 seconds at most, 500 tries 10 ms apart. The file is opened anew each time
  // because it may not exist yet.
  for (int i = 0; i < 500 && path.empty(); ++i) {
    std::ifstream in(linkFile);
    std::getline(in, path);
    if (path.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  auto finish = [&](int code) {
    kill(board, SIGTERM);
    // Waiting collects the ended child, so it no longer uses the folder when that is removed.
    waitpid(board, nullptr, 0);
    fs::current_path("/");
    fs::remove_all(folder);
    return code;
  };
  if (path.empty()) {
    std::fprintf(stderr, "link_download_bench: %s did not start\n", program.c_str());
    return finish(2);
  }
  setenv("VXO_COM1", path.c_str(), 1);
  VxeSetChannel(1, static_cast<int>(baud / 100));
  VxeOpenParam param{};
  VxeHandle handle = VxeOpen(&param);
  // The handle is tested first, so VxeInit is never called with 0.
  if (handle == 0 || VxeInit(handle) != 0) {
    std::fprintf(stderr, "link_download_bench: no connection (error %u)\n", param.errorCode);
    return finish(2);
  }

  std::vector<double> shares;
  for (int run = 0; run < runs; ++run) {
    std::vector<uint8_t> data(blockSize);
    // Adding the run number changes every byte from the run before, so a block left in memory by
    // that run cannot pass as this one. The i >> 8 term keeps the pattern from repeating every 256
    // bytes: byte 0 of run 0 is 0, byte 256 is 1.
    for (uint32_t i = 0; i < blockSize; ++i) data[i] = static_cast<uint8_t>(i * 13 + (i >> 8) + run);
    VxeAddress at{4, 0, kLoadAddress};
    uint32_t length = blockSize;
    // Elapsed time rather than processor time, since waiting for the line is part of what is
    // measured. Filling the block and reading it back stay outside.
    auto start = std::chrono::steady_clock::now();
    uint32_t error = VxeWriteMemory(handle, &at, &length, data.data());
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (error != 0) {
      std::fprintf(stderr, "link_download_bench: write failed with error %u\n", error);
      return finish(2);
    }
    // A sample read back: the first and the last kilobyte.
    for (uint32_t offset : {0u, blockSize - 1024}) {
      std::vector<uint8_t> back(1024);
      VxeAddress from{4, 0, kLoadAddress + offset};
      uint32_t count = 1024;
      if (VxeReadMemory(handle, &from, &count, back.data()) != 0 ||
          !std::equal(back.begin(), back.end(), data.begin() + offset)) {
        std::fprintf(stderr, "link_download_bench: the block did not arrive intact\n");
        return finish(2);
      }
    }
    // 23552 bytes in 2.10 s are about 11215 bytes/s, or 0.97 of the 11520 that 115200 baud allows.
    const double rate = blockSize / seconds;
    shares.push_back(rate / lineBytesPerSecond);
    std::printf("download of %u bytes at %u baud: %.2f s, %.0f bytes/s, %.1f%% of the line rate (%.0f bytes/s)\n",
                blockSize, baud, seconds, rate, rate / lineBytesPerSecond * 100.0, lineBytesPerSecond);
  }
  VxeClose(handle);
  std::sort(shares.begin(), shares.end());
  // runs is at least 1, so there is a middle element; an even count takes the upper one.
  const double share = shares[shares.size() / 2];
  bench::PrintRow("download at " + std::to_string(baud) + " baud, % of the line rate", bench::Figure("%.1f%%", share * 100.0),
                  bench::Figure("100%% (%.0f bytes/s)", lineBytesPerSecond), share, ">= 0.95x", share >= 0.95);
  // A missed goal shows only in the row; the exit status is still 0.
  return finish(0);
}
