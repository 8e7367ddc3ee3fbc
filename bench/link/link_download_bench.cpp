// Download speed of the monitor link: a 256 KB block written to vxoboard paced at 115,200
// baud, reported in bytes a second and as a share of the line rate (11,520 bytes a second).
//
//   link_download_bench [path/to/vxoboard]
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

#include "target/monitor_link_state.h"
#include "target/vxe_interface.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kBlockSize = 256 * 1024;
constexpr uint32_t kLoadAddress = 0x00100000;
constexpr int kBaud = 115200;
constexpr double kLineBytesPerSecond = kBaud / 10.0;
constexpr double kRequiredShare = 0.93;

std::string DefaultBoardProgram() {
  char self[PATH_MAX] = {};
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "vxoboard";
  return (fs::path(std::string(self, static_cast<size_t>(n))).parent_path() / "vxoboard").string();
}

}  // namespace

int main(int argc, char** argv) {
  std::string program = argc > 1 ? argv[1] : DefaultBoardProgram();
  fs::path folder = fs::temp_directory_path() / ("vxo-link-bench-" + std::to_string(getpid()));
  fs::create_directories(folder);
  fs::current_path(folder);
  std::string linkFile = (folder / "board.link").string();

  pid_t board = fork();
  if (board == 0) {
    execl(program.c_str(), program.c_str(), "--baud", std::to_string(kBaud).c_str(), "--link", linkFile.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string path;
  for (int i = 0; i < 500 && path.empty(); ++i) {
    std::ifstream in(linkFile);
    std::getline(in, path);
    if (path.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  auto finish = [&](int code) {
    kill(board, SIGTERM);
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
  VxeSetChannel(1, kBaud / 100);
  VxeOpenParam param{};
  VxeHandle handle = VxeOpen(&param);
  if (handle == 0 || VxeInit(handle) != 0) {
    std::fprintf(stderr, "link_download_bench: no connection (error %u)\n", param.errorCode);
    return finish(2);
  }

  std::vector<uint8_t> data(kBlockSize);
  for (uint32_t i = 0; i < kBlockSize; ++i) data[i] = static_cast<uint8_t>(i * 13 + (i >> 8));
  VxeAddress at{4, 0, kLoadAddress};
  uint32_t length = kBlockSize;
  auto start = std::chrono::steady_clock::now();
  uint32_t error = VxeWriteMemory(handle, &at, &length, data.data());
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (error != 0) {
    std::fprintf(stderr, "link_download_bench: write failed with error %u\n", error);
    return finish(2);
  }

  // A sample read back: the first and the last kilobyte.
  for (uint32_t offset : {0u, kBlockSize - 1024}) {
    std::vector<uint8_t> back(1024);
    VxeAddress from{4, 0, kLoadAddress + offset};
    uint32_t count = 1024;
    if (VxeReadMemory(handle, &from, &count, back.data()) != 0 ||
        !std::equal(back.begin(), back.end(), data.begin() + offset)) {
      std::fprintf(stderr, "link_download_bench: the block did not arrive intact\n");
      return finish(2);
    }
  }
  VxeClose(handle);

  double rate = kBlockSize / seconds;
  double share = rate / kLineBytesPerSecond;
  std::printf("download of %u bytes at %d baud: %.2f s, %.0f bytes/s, %.1f%% of the line rate (%.0f bytes/s)\n",
              kBlockSize, kBaud, seconds, rate, share * 100.0, kLineBytesPerSecond);
  std::printf("%s: at least %.0f%% required\n", share >= kRequiredShare ? "PASS" : "FAIL", kRequiredShare * 100.0);
  return finish(share >= kRequiredShare ? 0 : 1);
}
