// vxoboard: the simulated V831 board with its ROM monitor on a pseudo-terminal.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/pty_link.h"
#include "host/tick.h"

namespace {

// Written by the signal handler and read by PtyLink::Serve before each round of its loop; volatile
// makes the loop load it anew every time.
volatile std::sig_atomic_t stop_requested = 0;

// Only stores the flag, since little else is allowed inside a signal handler. Serve sees it once
// its ppoll is interrupted or times out, at most 20 ms later.
void OnSignal(int) { stop_requested = 1; }

const char kUsage[] =
    "usage: vxoboard [options]\n"
    "  --link FILE        write the pseudo-terminal's path to FILE\n"
    "  --image FILE@ADDR  load FILE's raw bytes at ADDR (hexadecimal); may repeat\n"
    "  --baud N           pace the link at N baud (10 bits a byte)\n"
    "  --log FILE         log every command and reply to FILE\n"
    "  --silent           answer nothing\n"
    "  --board-kind HEX   report this board kind to the board query\n"
    "  --bad-checksum     announce a ROM checksum that does not match\n"
    "  --drop-ack N       drop the N-th acknowledgement\n"
    "  --stall-fill       never acknowledge fills\n"
    "  --hang             stop answering while the target runs\n";

// Accepts text only when all of it is a number up to 0xFFFFFFFF, and leaves *out alone otherwise.
// In base 16, "FFFFFFFF" passes and "100000000" fails.
bool ParseNumber(const char* text, int base, uint32_t* out) {
  if (!text || !*text) return false;
  char* end = nullptr;
  // strtoull reports overflow through errno but does not clear it on success, so an old value
  // would look like a failure.
  errno = 0;
  const unsigned long long v = std::strtoull(text, &end, base);
  if (*end != '\0' || errno != 0 || v > 0xFFFFFFFFull || text[0] == '-') return false;
  *out = static_cast<uint32_t>(v);
  return true;
}

struct Image {
  std::string file;
  uint32_t address;
};

// Returns the exit status 2, so that main can print the reason and leave in one statement.
int Fail(const std::string& message) {
  std::fprintf(stderr, "vxoboard: %s\n", message.c_str());
  return 2;
}

// Writes the path through a temporary file, so that a reader never sees half of it.
bool WriteLinkFile(const std::string& file, const std::string& path) {
  // The temporary file lies beside the target, because rename replaces a file in one step only
  // within a file system.
  const std::string temp = file + ".tmp";
  {
    // The inner block closes the stream before the rename.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << path;
    if (!out.flush()) return false;
  }
  return std::rename(temp.c_str(), file.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  board::BoardOptions options;
  std::string link_file, log_file;
  std::vector<Image> images;
  uint32_t baud = 0;

  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    // Checks that the option has a value and steps i over it, so that the loop does not take the
    // value for the next option.
    auto need = [&](const char* what) -> bool {
      if (!value) {
        std::fprintf(stderr, "vxoboard: %s needs %s\n", arg.c_str(), what);
        return false;
      }
      ++i;
      return true;
    };
    if (arg == "--link") {
      if (!need("a file")) return 2;
      link_file = value;
    } else if (arg == "--log") {
      if (!need("a file")) return 2;
      log_file = value;
    } else if (arg == "--image") {
      if (!need("FILE@ADDR")) return 2;
      const std::string image_arg = value;
      const size_t at = image_arg.rfind('@');
      uint32_t address = 0;
      std::string addr_text = at == std::string::npos ? "" : image_arg.substr(at + 1);
      if (addr_text.rfind("0x", 0) == 0 || addr_text.rfind("0X", 0) == 0)
        addr_text = addr_text.substr(2);
      // An empty file name (at is 0) and an empty address, which ParseNumber refuses, are errors
      // too.
      if (at == std::string::npos || at == 0 || !ParseNumber(addr_text.c_str(), 16, &address))
        return Fail("bad --image " + image_arg + " (want FILE@HEXADDR)");
      images.push_back({image_arg.substr(0, at), address});
    } else if (arg == "--baud") {
      if (!need("a number")) return 2;
      // Zero is refused because Serve takes it as "not paced", which is what leaving the option
      // out gives.
      if (!ParseNumber(value, 10, &baud) || baud == 0) return Fail("bad --baud");
    } else if (arg == "--board-kind") {
      if (!need("a hexadecimal number")) return 2;
      std::string text = value;
      if (text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0) text = text.substr(2);
      if (!ParseNumber(text.c_str(), 16, &options.board_kind)) return Fail("bad --board-kind");
    } else if (arg == "--drop-ack") {
      if (!need("a number")) return 2;
      if (!ParseNumber(value, 10, &options.drop_ack) || options.drop_ack == 0)
        return Fail("bad --drop-ack");
    } else if (arg == "--silent") {
      options.silent = true;
    } else if (arg == "--bad-checksum") {
      options.bad_checksum = true;
    } else if (arg == "--stall-fill") {
      options.stall_fill = true;
    } else if (arg == "--hang") {
      options.hang = true;
    } else if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else {
      std::fputs(kUsage, stderr);
      return Fail("unknown option " + arg);
    }
  }

  board::Board board(options);
  for (const Image& image : images) {
    std::ifstream in(image.file, std::ios::binary);
    if (!in) return Fail("cannot read " + image.file);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    if (!board.LoadImage(image.address, bytes.data(), bytes.size()))
      return Fail(image.file + " does not fit into the board's memory");
  }

  std::FILE* log = nullptr;
  if (!log_file.empty()) {
    log = std::fopen(log_file.c_str(), "w");
    if (!log) return Fail("cannot write " + log_file);
    const uint32_t start = host::Tick();
    // The callback holds a copy of the FILE pointer, so the file must stay open until Serve has
    // returned. Unsigned subtraction keeps the elapsed ticks right even if the counter wraps once.
    board.SetLog([log, start](std::string_view line) {
      // A string_view need not end in NUL, hence the explicit length.
      std::fprintf(log, "%8u %.*s\n", host::Tick() - start, static_cast<int>(line.size()),
                   line.data());
      // Flushed line by line, so that a program watching the log sees each event while the board
      // still runs.
      std::fflush(log);
    });
  }

  board::PtyLink link;
  std::string error;
  if (!link.Open(&error)) return Fail(error);
  // Written only after Open succeeded, so the path names a terminal that already exists.
  if (!link_file.empty() && !WriteLinkFile(link_file, link.path()))
    return Fail("cannot write " + link_file);
  std::printf("%s\n", link.path().c_str());
  std::fflush(stdout);

  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = OnSignal;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  // With the signal ignored, writing to a closed pipe returns an error instead of ending the
  // process.
  std::signal(SIGPIPE, SIG_IGN);

  link.Serve(board, baud, &stop_requested);
  if (log) std::fclose(log);
  return 0;
}
