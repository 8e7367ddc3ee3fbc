// Speed of the V830 simulator in millions of instructions a second, on a loop that mixes
// arithmetic, loads, stores and branches.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "board/board.h"
#include "tests/board/v830_asm.h"

int main(int argc, char** argv) {
  const uint64_t total = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000000ull;
  board::Board b;
  board::Cpu& cpu = b.cpu();

  const uint32_t origin = 0xFE000000;
  v830asm::Program p(origin);
  p.li(0x00001000, 6);            // data pointer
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
  p.b_to(v830asm::kLT, p.here() + 4);   // data-dependent branch over one instruction
  p.addi5(1, 8);
  p.addi5(-1, 10);
  p.b_to(v830asm::kNZ, loop);
  const auto image = p.bytes();
  b.LoadImage(origin, image.data(), image.size());
  cpu.set_pc(origin);
  cpu.WriteSysreg(board::kPsw, 0);

  const auto start = std::chrono::steady_clock::now();
  uint64_t done = 0;
  while (done < total) {
    uint64_t n = 0;
    const board::CpuEvent e = cpu.Run(std::min<uint64_t>(total - done, 10000000), &n);
    done += n;
    if (e != board::CpuEvent::kBudget) {
      std::fprintf(stderr, "unexpected stop at %08X\n", cpu.pc());
      return 1;
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("board simulator: %llu instructions in %.3f s = %.1f million instructions/s\n",
              static_cast<unsigned long long>(done), seconds, done / seconds / 1e6);
  return 0;
}
