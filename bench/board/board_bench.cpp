// Speed of the V830 simulator in millions of instructions a second, on a loop that mixes
// arithmetic, loads, stores and branches, against a plain switch interpreter of the same
// instructions over one flat memory, run in the same process. Both must end in the same state.
// Time is the thread's processor time, so other work on the machine does not count.
//
//   board_bench [--instructions N] [--runs N]
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_row.h"
#include "board/board.h"
#include "tests/board/v830_asm.h"

namespace {

// Runs one small machine-code loop for the same number of instructions on the simulator and on an
// interpreter defined here, then prints both median speeds and their ratio. main builds the image
// once, and each run gives it to a new board and a new interpreter, times them one after the
// other, and compares pc, registers and the four flag bits. A difference ends the program with
// status 1 before any speed is printed. PlainInterpreter gives up on an opcode it has no case for,
// so an instruction added to LoopImage may need a case there too.
constexpr uint32_t kOrigin = 0xFE000000;
// In the interpreter's 4 MB array the code at 0xFE000000 lands at offset 0 and this data at
// 0x1000, so the image must stay shorter than 0x1000 bytes or the loop's stores would overwrite
// it.
constexpr uint32_t kData = 0x00001000;

std::vector<uint8_t> LoopImage() {
  v830asm::Program p(kOrigin);
  p.li(kData, 6);                 // data pointer
  // A pass executes 12 or 13 instructions, so the default 200,000,000 end after fewer than 17
  // million passes, far short of this count.
  p.li(0x7FFFFFFF, 10);           // loop counter (the budget ends the run first)
  p.movi(0, 8);
  const uint32_t loop = p.here();
  p.ld_w(0, 6, 7);                // load
  p.add(7, 8);                    // arithmetic
  p.st_w(8, 4, 6);                // store
  p.shli(1, 8);
  p.xor_(10, 8);
  p.ld_h(8, 6, 9);
  p.addi(3, 9, 9);
  p.st_h(9, 8, 6);
  p.cmp(9, 8);
  // here() is taken before the branch is emitted, so it is the branch's own address: 2 bytes of
  // branch plus 2 of the skipped add make 4.
  p.b_to(v830asm::kLT, p.here() + 4);   // data-dependent branch over one instruction
  p.addi5(1, 8);
  p.addi5(-1, 10);
  p.b_to(v830asm::kNZ, loop);
  return p.bytes();
}

struct State {
  uint32_t r[32] = {};
  uint32_t pc = 0;
  uint32_t psw = 0;
};

// The reference: fetch, switch on the opcode, flags computed in full, memory one flat array
// addressed modulo its size. Only the instructions of the loop.
class PlainInterpreter {
 public:
  explicit PlainInterpreter(const std::vector<uint8_t>& image) : mem_(kSize) {
    std::memcpy(&mem_[kOrigin & kMask], image.data(), image.size());
    s_.pc = kOrigin;
  }
  bool Run(uint64_t count) {
    uint32_t* r = s_.r;
    for (uint64_t i = 0; i < count; ++i) {
      const uint16_t h = Read16(s_.pc);
      const unsigned r1 = h & 31, r2 = (h >> 5) & 31;
      const unsigned op = h >> 10;
      // Branches hold the condition in bits 9 to 12 and a signed 9-bit distance below it, counted
      // from the branch itself. 0x95FC gives condition 10 (not zero) and distance 0x1FC, which is
      // -4. A branch writes no register, so it can skip the clearing of r0.
      if (op >= 0x20 && op < 0x28) {
        s_.pc += Condition((h >> 9) & 15) ? (Sext(h, 9) & ~1u) : 2;
        continue;
      }
      if (op >= 0x28) {
        const uint32_t second = Read16(s_.pc + 2), simm = Sext(second, 16);
        switch (op) {
          case 0x28: r[r2] = r[r1] + simm; break;
          case 0x29: r[r2] = Add(r[r1], simm); break;
          // The upper-half add uses the unextended second halfword and, like 0x28, leaves the
          // flags alone; 0x29 goes through Add because it sets them.
          case 0x2F: r[r2] = r[r1] + (second << 16); break;
          case 0x31: r[r2] = Sext(Read16((r[r1] + simm) & ~1u), 16); break;
          case 0x33: r[r2] = Read32((r[r1] + simm) & ~3u); break;
          case 0x35: Write16((r[r1] + simm) & ~1u, static_cast<uint16_t>(r[r2])); break;
          case 0x37: Write32((r[r1] + simm) & ~3u, r[r2]); break;
          default: return false;
        }
        // Register 0 must read as zero, so whatever an instruction wrote there is wiped before the
        // next one.
        r[0] = 0;
        s_.pc += 4;
        continue;
      }
      switch (op) {
        case 0x01: r[r2] = Add(r[r2], r[r1]); break;
        // A compare: Sub sets the flags and no register changes.
        case 0x03: Sub(r[r2], r[r1]); break;
        case 0x0E: r[r2] = Logic(r[r2] ^ r[r1]); break;
        case 0x10: r[r2] = Sext(h, 5); break;
        case 0x11: r[r2] = Add(r[r2], Sext(h, 5)); break;
        case 0x14: {
          const unsigned c = h & 31;
          const uint32_t a = r[r2], res = a << c;
          // Carry is the last bit shifted out, and overflow is cleared. Shifting 0x80000000 left
          // by 1 leaves 0 with zero and carry set, flags 9. The test of c gives no carry for a
          // shift by 0 and avoids a shift by 32, which C++ leaves undefined.
          s_.psw = (s_.psw & ~15u) | ZS(res) | ((c && ((a >> (32 - c)) & 1)) ? 8 : 0);
          r[r2] = res;
          break;
        }
        default: return false;
      }
      r[0] = 0;
      s_.pc += 2;
    }
    return true;
  }
  const State& state() const { return s_; }

 private:
  // kSize must stay a power of two, since masking with kMask stands in for the modulo.
  static constexpr uint32_t kSize = 4u << 20, kMask = kSize - 1;
  static uint32_t Sext(uint32_t v, unsigned bits) {
    const uint32_t m = 1u << (bits - 1);
    v &= (m << 1) - 1;
    // Flipping the sign bit and subtracting it again extends the sign without a branch: for 9
    // bits, 0x1FC becomes 0x0FC, and less 0x100 that is -4.
    return (v ^ m) - m;
  }
  static uint32_t ZS(uint32_t v) { return (v == 0 ? 1u : 0u) | ((v >> 31) ? 2u : 0u); }
  uint32_t Add(uint32_t a, uint32_t b) {
    const uint32_t res = a + b;
    // The sum wrapped if it is below an operand, which is carry (8). Overflow (4) means both
    // operands differ in sign from the result: 0x7FFFFFFF + 1 gives 0x80000000 with sign and
    // overflow, flags 6.
    s_.psw = (s_.psw & ~15u) | ZS(res) | (res < a ? 8 : 0) | ((((a ^ res) & (b ^ res)) >> 31) ? 4 : 0);
    return res;
  }
  void Sub(uint32_t a, uint32_t b) {
    const uint32_t res = a - b;
    // Carry here means borrow, and overflow needs operands of different sign: 0 - 1 sets carry and
    // sign, flags 10.
    s_.psw = (s_.psw & ~15u) | ZS(res) | (a < b ? 8 : 0) | ((((a ^ b) & (a ^ res)) >> 31) ? 4 : 0);
  }
  uint32_t Logic(uint32_t res) {
    // The mask is 7, not 15, so a logical operation keeps the carry of an earlier instruction.
    s_.psw = (s_.psw & ~7u) | ZS(res);
    return res;
  }
  bool Condition(unsigned c) const {
    const bool z = s_.psw & 1, s = s_.psw & 2, ov = s_.psw & 4, cy = s_.psw & 8;
    bool r;
    switch (c & 7) {
      case 0: r = ov; break;
      case 1: r = cy; break;
      case 2: r = z; break;
      case 3: r = cy || z; break;
      case 4: r = s; break;
      case 5: r = true; break;
      case 6: r = s != ov; break;
      default: r = (s != ov) || z; break;
    }
    // Bit 3 inverts the test chosen by the low three bits, so 5 is always taken and 13 never.
    return (c & 8) ? !r : r;
  }
  uint16_t Read16(uint32_t a) const {
    uint16_t v;
    std::memcpy(&v, &mem_[a & kMask & ~1u], 2);
    return v;
  }
  uint32_t Read32(uint32_t a) const {
    uint32_t v;
    // The low address bits are dropped as well as the high ones, so the last word read still ends
    // inside the array. The copy uses the host's byte order, which matches the V830's on a
    // little-endian host.
    std::memcpy(&v, &mem_[a & kMask & ~3u], 4);
    return v;
  }
  void Write16(uint32_t a, uint16_t v) { std::memcpy(&mem_[a & kMask & ~1u], &v, 2); }
  void Write32(uint32_t a, uint32_t v) { std::memcpy(&mem_[a & kMask & ~3u], &v, 4); }

  std::vector<uint8_t> mem_;
  State s_;
};

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

// Takes a copy to sort, and needs at least one value. For an even count it returns the upper of
// the two middle ones.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  uint64_t total = 200000000ull;
  int runs = 5;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--instructions" && i + 1 < argc) {
      total = std::strtoull(argv[++i], nullptr, 10);
    } else if (a == "--runs" && i + 1 < argc) {
      runs = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: board_bench [--instructions N] [--runs N]\n");
      return 2;
    }
  }
  // Text that is not a number parses as 0 and is refused here too, which also keeps the lists
  // given to Median from being empty.
  if (total == 0 || runs <= 0) {
    std::fprintf(stderr, "board_bench: nothing to run\n");
    return 2;
  }
  const std::vector<uint8_t> image = LoopImage();
  std::vector<double> ours, plain;
  for (int run = 0; run < runs; ++run) {
    board::Board b;
    board::Cpu& cpu = b.cpu();
    b.LoadImage(kOrigin, image.data(), image.size());
    cpu.set_pc(kOrigin);
    // The interpreter starts with all flags clear, so the simulator must as well for the end
    // states to agree.
    cpu.WriteSysreg(board::kPsw, 0);
    double start = CpuSeconds();
    uint64_t done = 0;
    while (done < total) {
      uint64_t n = 0;
      // The budget is given in slices of at most 10,000,000, the last cut to what remains, and n
      // reports what each slice executed. Any event but an exhausted budget means the loop was
      // left early.
      const board::CpuEvent e = cpu.Run(std::min<uint64_t>(total - done, 10000000), &n);
      done += n;
      if (e != board::CpuEvent::kBudget) {
        std::fprintf(stderr, "board_bench: the simulator stopped unexpectedly at %08X\n", cpu.pc());
        return 1;
      }
    }
    ours.push_back(done / (CpuSeconds() - start) / 1e6);

    PlainInterpreter reference(image);
    start = CpuSeconds();
    if (!reference.Run(total)) {
      std::fprintf(stderr, "board_bench: the plain interpreter met an instruction it does not know\n");
      return 1;
    }
    plain.push_back(total / (CpuSeconds() - start) / 1e6);

    const State& s = reference.state();
    // Only the low four bits of the status word are compared, as the interpreter models no others.
    bool same = s.pc == cpu.pc() && (s.psw & 15) == (cpu.sysreg(board::kPsw) & 15);
    for (unsigned i = 0; i < 32; ++i) same = same && s.r[i] == cpu.reg(i);
    if (!same) {
      std::fprintf(stderr, "board_bench: the simulator and the plain interpreter ended in different states\n");
      return 1;
    }
  }
  const double a = Median(ours), b = Median(plain);
  std::printf("simulator: %.1f M instructions/s, plain interpreter %.1f M/s (median of %d runs of %llu)\n", a, b, runs,
              static_cast<unsigned long long>(total));
  // Both limits must hold: 320 against 250 is fast enough but only 1.28x, so it is MISSED. The
  // exit status stays 0 either way.
  bench::PrintRow("simulator, M instructions/s", bench::Figure("%.1f", a), bench::Figure("%.1f (plain interpreter)", b), a / b,
                  ">= 300 and >= 1.40x", a >= 300 && a / b >= 1.4);
  return 0;
}
