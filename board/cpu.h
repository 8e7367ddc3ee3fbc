#pragma once
// V830 instruction-set simulator: the V810-family base set (with its floating point and bit
// strings) and the V830 additions. Exceptions enter as the processor does; the caller may ask
// to be told of each one instead of running the handler.
#include <cstdint>
#include <memory>

#include "board/io_space.h"
#include "board/memory.h"

namespace board {

// System register numbers.
enum SysReg : unsigned {
  kEipc = 0, kEipsw = 1, kFepc = 2, kFepsw = 3, kEcr = 4, kPsw = 5, kPir = 6, kTkcw = 7,
  kChcw = 24, kAdtre = 25, kDpc = 16, kDpsw = 17, kHccw = 31,
};

// PSW bits.
namespace psw {
constexpr uint32_t kZ = 1u << 0, kS = 1u << 1, kOv = 1u << 2, kCy = 1u << 3;
constexpr uint32_t kFpr = 1u << 4, kFud = 1u << 5, kFov = 1u << 6, kFzd = 1u << 7;
constexpr uint32_t kFiv = 1u << 8, kFro = 1u << 9;
constexpr uint32_t kSat = 1u << 10, kDp = 1u << 11, kId = 1u << 12, kEp = 1u << 14;
constexpr uint32_t kNp = 1u << 15;
// What LDSR keeps: the V830 fields plus the floating-point flags of the base set.
constexpr uint32_t kMask = 0x000FDFFF;
}  // namespace psw

constexpr uint32_t kPirValue = 0x00008300;
constexpr uint32_t kTkcwValue = 0x000000E0;
constexpr uint32_t kResetPc = 0xFFFFFFF0;
constexpr uint32_t kDebugVector = 0xFFFFFFE0;

// Exception codes (ECR) and handler addresses.
namespace exc {
constexpr uint16_t kInvalidOpcode = 0xFF90, kZeroDivide = 0xFF80, kTrapBase = 0xFFA0;
constexpr uint16_t kFpInvalid = 0xFF70, kFpZeroDivide = 0xFF68, kFpOverflow = 0xFF64;
constexpr uint16_t kFpReserved = 0xFF60;
}  // namespace exc

// Why Run returned.
enum class CpuEvent {
  kBudget,      // executed the requested number of instructions
  kBreak,       // first halfword is a break instruction (0x6Cxx that is no vector op); PC at it
  kException,   // an exception was entered (EIPC/EIPSW/ECR or FEPC/FEPSW/ECR set, PC at handler)
  kDebugTrap,   // an exception while NP = 1: DPC/DPSW set, PC = 0xFFFFFFE0
  kHalt,        // HALT or STBY: waits for an interrupt (PC after the instruction)
};

class Cpu : public CodeWatcher {
 public:
  Cpu(Memory& memory, IoSpace& io);
  ~Cpu();
  Cpu(const Cpu&) = delete;
  Cpu& operator=(const Cpu&) = delete;

  void Reset();   // the reset values; r1-r31 and the undefined system registers become 0

  // Executes up to max instructions (a bit-string instruction counts once per piece).
  // With report_exceptions (the default) Run stops right after entering an exception;
  // otherwise it goes on at the handler and stops only for breaks, debug traps and HALT.
  CpuEvent Run(uint64_t max, uint64_t* executed = nullptr);
  CpuEvent Step() { return Run(1); }

  uint32_t reg(unsigned n) const { return r_[n & 31]; }
  void set_reg(unsigned n, uint32_t v) {
    if ((n & 31) != 0) r_[n & 31] = v;
  }
  uint32_t pc() const { return pc_; }
  void set_pc(uint32_t v) { pc_ = v & ~1u; }
  uint32_t sysreg(unsigned n) const { return sr_[n & 31]; }
  // As LDSR: read-only and reserved numbers ignore the write, PSW-type values are masked,
  // PC-type values lose bit 0.
  void WriteSysreg(unsigned n, uint32_t v);
  uint64_t cpr(unsigned n) const { return cpr_[n & 31]; }
  void set_cpr(unsigned n, uint64_t v) { cpr_[n & 31] = v; }

  bool halted() const { return halted_; }
  void Wake() { halted_ = false; }
  void set_report_exceptions(bool on) { report_exceptions_ = on; }
  // Every instruction through the full decoder, no blocks: slower, for comparing the two.
  void set_full_decoder_only(bool on) {
    full_decoder_only_ = on;
    CodeWritten(0, 1ull << 32);
  }

 private:
  // The common instructions, decoded once per address and kept until their bytes change
  // (Memory reports every write into a page they came from). Anything else takes the full
  // decoder, which also handles every stop and exception.
  struct Decoded {
    uint32_t pc;      // the instruction's address
    uint8_t op;       // FastOp
    uint8_t r1, r2;
    uint8_t unused;
    uint32_t imm;     // the immediate, displacement or condition, ready to use
  };
  void DecodeFields(uint32_t pc, Decoded& d);

  // Straight runs of decoded instructions, translated once per start address into handlers
  // that follow one another without a look-up, and run whole when the budget allows. A run
  // ends at a branch or jump (included), before an instruction the full decoder takes, or
  // at kBlockInstructions; it covers at most kBlockSpan bytes.
  struct Op {
    const void* handler;   // label in Run
    uint32_t imm;          // immediate, absolute target, or condition table; in the op
                           // after the last instruction, the address that follows
    uint8_t r1, r2;        // r2 == kScratch: the result is dropped (r0)
    uint8_t next;          // offset of the next instruction from the block's start
    uint8_t kind;          // FastOp
  };
  static constexpr unsigned kBlockInstructions = 14;
  static constexpr uint32_t kBlockSpan = 64;
  struct Block {
    uint32_t pc;       // start; kNoAddress for an empty entry
    uint32_t end;      // address after the last instruction
    uint8_t count;     // instructions; 0: the one at pc takes the full decoder
    uint8_t span;      // bytes from pc to end
    Op ops[kBlockInstructions + 1];   // the instructions, then the op that leaves the block
  };
  static constexpr uint32_t kBlocks = 1u << 12;   // direct-mapped by start address
  static constexpr uint32_t kNoAddress = 1;        // odd: never an instruction's
  static constexpr unsigned kScratch = 32;          // r_ slot that takes writes to r0
  // Code lines (64 bytes, hashed) that blocks were translated from: a write elsewhere needs
  // no block search.
  static constexpr unsigned kLineShift = 6;
  static constexpr uint32_t kLines = 1u << 12;
  void Translate(uint32_t pc, Block& b, void* const* handlers);
  void CodeWritten(uint32_t address, uint64_t size) override;

  // Enters the exception; returns the event it gives.
  CpuEvent Enter(uint16_t code, uint32_t handler, uint32_t restore_pc);
  // Instructions under the 0xF800 group and other slow paths; return false for an invalid
  // opcode. They read pc_ (the instruction's address) and set pc_ to the next one.
  bool ExecExtended(uint16_t first, uint16_t second, CpuEvent* event);
  bool ExecFloat(unsigned sub, unsigned r1, unsigned r2, CpuEvent* event);
  bool ExecVector(uint16_t first, uint16_t second);
  void ExecBitString(unsigned sub);

  void SetZS(uint32_t v) {
    sr_[kPsw] = (sr_[kPsw] & ~(psw::kZ | psw::kS)) | (v == 0 ? psw::kZ : 0) |
                ((v >> 31) ? psw::kS : 0);
  }
  uint32_t Saturate(int64_t v);

  Memory& mem_;
  IoSpace& io_;
  uint32_t r_[33] = {};   // r0-r31 and kScratch
  uint32_t pc_ = kResetPc;
  uint32_t sr_[32] = {};
  uint64_t cpr_[32] = {};
  bool halted_ = false;
  bool report_exceptions_ = true;
  std::unique_ptr<Block[]> blocks_;
  std::unique_ptr<uint8_t[]> code_lines_;
  bool blocks_dropped_ = false;
  bool full_decoder_only_ = false;   // set when a write drops a block
};

}  // namespace board
