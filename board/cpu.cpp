/*
 * Executes the target's instructions in two ways that must give the same results. Run looks up a
 * translated block for the current PC, has Translate build it when the entry is for another
 * address, and jumps from handler to handler through it. Instructions without a handler, and
 * blocks too long for the remaining budget, go one at a time through a full decoder in the same
 * function. Memory reports writes to pages marked as code, and CodeWritten then drops the blocks
 * they touch. Both ways share the registers, but the flags live in local variables while blocks
 * run and in the PSW while the full decoder runs.
 */
#include "board/cpu.h"

#include <cstring>

namespace board {
namespace {

// Keeps the low bits of v, flips their sign bit and subtracts it again. Sext(0x1F, 5) is (31 ^ 16)
// - 16 = -1, and Sext(0x0F, 5) is (15 ^ 16) - 16 = 15. Higher bits of v are ignored, so callers
// pass whole instruction halfwords.
constexpr uint32_t Sext(uint32_t v, unsigned bits) {
  const uint32_t m = 1u << (bits - 1);
  v &= (m << 1) - 1;
  return (v ^ m) - m;
}

// Condition codes of Bcond and SETF (bit 3 negates).
inline bool Condition(unsigned c, uint32_t p) {
  const bool z = p & psw::kZ, s = p & psw::kS, ov = p & psw::kOv, cy = p & psw::kCy;
  bool r;
  switch (c & 7) {
    case 0: r = ov; break;
    case 1: r = cy; break;
    case 2: r = z; break;
    case 3: r = cy || z; break;
    // True here makes code 13, its negation, a condition that never holds. That is why SETF can
    // give code 13 a meaning of its own.
    case 4: r = s; break;
    case 5: r = true; break;
    // Signed less-than after a compare: comparing 0x80000000 with 1 leaves 0x7FFFFFFF, so S is
    // clear but OV is set, and the two differ.
    case 6: r = s != ov; break;
    default: r = (s != ov) || z; break;
  }
  return (c & 8) ? !r : r;
}

// Its top six bits are 0x1F and its low five bits are 4, a value that the bit-string case in Run
// does not accept, so it ends in the invalid-opcode exception.
constexpr uint16_t kUnmappedFetch = 0x7C04;

// The flags that arithmetic replaces; the other PSW bits must survive every update, so writers
// clear only these.
constexpr uint32_t kFlags = psw::kZ | psw::kS | psw::kOv | psw::kCy;

inline uint32_t ZS(uint32_t v) { return (v == 0 ? psw::kZ : 0) | ((v >> 31) ? psw::kS : 0); }

// A sum smaller than an operand has wrapped, as in 0xFFFFFFFF + 1 = 0, which sets CY. OV needs a
// result whose sign differs from both operands, as in 0x7FFFFFFF + 1 = 0x80000000.
inline uint32_t AddFlags(uint32_t a, uint32_t b, uint32_t res) {
  return ZS(res) | (res < a ? psw::kCy : 0) | ((((a ^ res) & (b ^ res)) >> 31) ? psw::kOv : 0);
}
// Flags of a - b.
inline uint32_t SubFlags(uint32_t a, uint32_t b, uint32_t res) {
  // CY is the borrow. OV needs operands of different signs and a result that lost a's sign, as in
  // 0x80000000 - 1 = 0x7FFFFFFF.
  return ZS(res) | (a < b ? psw::kCy : 0) | ((((a ^ b) & (a ^ res)) >> 31) ? psw::kOv : 0);
}

// The instructions the decoded entries run directly.
enum FastOp : uint8_t {
  // The order carries meaning: Translate takes everything from kMovea on as four bytes long, and
  // kHandlers lists its labels in this order. A new entry has to keep both true.
  kSlow, kMov, kAdd, kSub, kCmp, kShlI, kShrI, kSarI, kJmp, kOr, kAnd, kXor, kNot, kMovI,
  kAddI5, kSetf, kCmpI5, kBcond, kMovea, kAddI, kJr, kJal, kOrI, kXorI, kAndI, kMovhi,
  kLdB, kLdH, kLdW, kStB, kStH, kStW,
  kEnd,   // leaves a block that does not end in a branch or jump
};
constexpr unsigned kOpCount = kEnd + 1;
// Run's handler table: one per FastOp, then Bcond by condition code.
// Then the same operations without their flags, where another one sets them before anything
// reads them (null where there is no such form).
constexpr unsigned kBranchHandlers = kOpCount;
// With 33 operations the branches start at index 33, the forms without flags at 49, and the table
// has 82 entries.
constexpr unsigned kQuietHandlers = kBranchHandlers + 16;
constexpr unsigned kHandlerCount = kQuietHandlers + kOpCount;

// The PSW flags an operation sets.
uint32_t FlagsSet(uint8_t op) {
  // The logical operations leave CY alone, so an earlier carry stays visible through them.
  // Claiming CY here would let Translate drop a carry that a later branch still reads.
  switch (op) {
    case kAdd: case kSub: case kCmp: case kShlI: case kShrI: case kSarI: case kAddI5: case kCmpI5: case kAddI:
      return kFlags;
    case kOr: case kAnd: case kXor: case kNot: case kOrI: case kXorI: case kAndI:
      return psw::kZ | psw::kS | psw::kOv;
    default:
      return 0;
  }
}

// Whether the decoded instruction reads its reg2 (two-operand arithmetic, compares, stores).
bool ReadsReg2(uint8_t op) {
  // NOT and the three-operand forms are absent because they take their input from reg1 and only
  // write reg2.
  switch (op) {
    case kAdd: case kSub: case kCmp: case kShlI: case kShrI: case kSarI: case kOr: case kAnd: case kXor:
    case kAddI5: case kCmpI5: case kStB: case kStH: case kStW:
      return true;
    default:
      return false;
  }
}

// Ends a block: the next instruction is not the following one.
bool Transfers(uint8_t op) { return op == kBcond || op == kJmp || op == kJr || op == kJal; }

// The 16 answers of a condition, one per value of the Z, S, OV and CY bits.
uint16_t ConditionTable(unsigned c) {
  // The index f is handed to Condition as if it were a PSW, which works only while the four flags
  // occupy the PSW's low four bits. Condition 5 gives 0xFFFF and condition 13 gives 0.
  uint16_t t = 0;
  for (uint32_t f = 0; f < 16; ++f)
    if (Condition(c, f)) t = static_cast<uint16_t>(t | 1u << f);
  return t;
}

// Whether the decoded instruction writes its reg2 (and so may not name r0 on the fast path).
bool WritesReg2(uint8_t op) {
  return op != kSlow && op != kCmp && op != kJmp && op != kCmpI5 && op != kBcond && op != kJr && op != kJal &&
         op != kStB && op != kStH && op != kStW;
}

}  // namespace

// A block is valid only when its pc equals the address looked up, so marking every pc is enough to
// empty the table. The watcher must be registered before any block is built, or writes over code
// would go unnoticed.
Cpu::Cpu(Memory& memory, IoSpace& io)
    : mem_(memory), io_(io), blocks_(new Block[kBlocks]), code_lines_(std::make_unique<uint8_t[]>(kLines)) {
  for (uint32_t i = 0; i < kBlocks; ++i) blocks_[i].pc = kNoAddress;
  mem_.SetCodeWatcher(this);
  Reset();
}

// Memory is a reference that can outlive this object, so it must stop calling it.
Cpu::~Cpu() { mem_.SetCodeWatcher(nullptr); }

// Drops every translated block that overlaps the written bytes. It first asks the coarse line
// marks whether code was ever translated there, and only then looks at single blocks.
void Cpu::CodeWritten(uint32_t address, uint64_t size) {
  if (size == 0) return;
  // A write this large would visit at least as many entries as the table has, so the whole table
  // is emptied instead. This is also the only place that clears line marks; dropping single blocks
  // leaves them set, which costs a search later but misses nothing.
  if (size / 2 + kBlockSpan >= kBlocks) {
    for (uint32_t i = 0; i < kBlocks; ++i) blocks_[i].pc = kNoAddress;
    std::memset(code_lines_.get(), 0, kLines);
    blocks_dropped_ = true;
    return;
  }
  bool code = false;
  // Worked out in 64 bits so that a write ending at the top of the address space does not wrap to
  // a small line number and skip the loop.
  const uint64_t last = (static_cast<uint64_t>(address) + size - 1) >> kLineShift;
  // Distant lines share a mark through the mask, so a set mark may be a false alarm, but a clear
  // one proves that no block covers the line.
  for (uint64_t line = address >> kLineShift; line <= last && !code; ++line) code = code_lines_[line & (kLines - 1)];
  if (!code) return;
  // Blocks that start up to kBlockSpan - 2 bytes before the bytes may cover them.
  const uint32_t first = (address - (kBlockSpan - 2)) & ~1u;
  const uint32_t count = static_cast<uint32_t>((size + kBlockSpan) / 2 + 1);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t start = first + 2 * i;
    Block& b = blocks_[(start >> 1) & (kBlocks - 1)];
    // Unsigned differences test both cases, since the one that would be negative becomes huge. A
    // block at 0x1000 with span 8 is dropped by a write at 0x1006 (6 < 8) but not by a one-byte
    // write at 0x1008 (8 is not below 8, and 0xFFFFFFF8 is not below 1).
    if (b.pc == start && (address - start < b.span || start - address < size)) {
      b.pc = kNoAddress;
      // Store handlers in Run check this to learn whether the block they are executing may be out
      // of date.
      blocks_dropped_ = true;
    }
  }
}

// Builds the block that starts at pc: it decodes until an instruction needs the full decoder, a
// limit is reached or control transfers, then removes flag work nobody reads and closes the block
// with an end entry. The handler addresses come from Run because labels are visible only there.
void Cpu::Translate(uint32_t pc, Block& b, void* const* handlers) {
  uint32_t a = pc;
  unsigned count = 0;
  // With full_decoder_only_ set, each block comes out empty and so each instruction takes the full
  // decoder.
  while (count < kBlockInstructions && !full_decoder_only_) {
    Decoded d;
    DecodeFields(a, d);
    if (d.op == kSlow || (d.op == kSetf && d.imm == 13)) break;   // SETF 13 reads SAT
    // A result for r0 goes to kScratch, which an operation that also reads reg2 would read.
    if (d.r2 == 0 && WritesReg2(d.op) && ReadsReg2(d.op)) break;
    const uint32_t size = d.op >= kMovea ? 4 : 2;
    if (a - pc + size > kBlockSpan) break;
    Op& o = b.ops[count];
    o.handler = handlers[d.op];
    o.imm = d.imm;
    o.r1 = d.r1;
    // Sending results for r0 to a spare slot keeps r[0] at zero without clearing it after each
    // instruction, so handlers can read r0 like any other register.
    o.r2 = d.r2 == 0 && WritesReg2(d.op) ? kScratch : d.r2;
    switch (d.op) {
      // DecodeFields puts the condition code in r1, which picks one of sixteen handlers. The
      // displacement becomes the target address here: -8 at 0x1000 is stored as 0xFF8.
      case kBcond:
        o.handler = handlers[kBranchHandlers + d.r1];
        o.imm = a + d.imm;
        break;
      case kSetf: o.imm = ConditionTable(d.imm); break;
      case kJr: case kJal: o.imm = a + d.imm; break;
      default: break;
    }
    a += size;
    ++count;
    // The distance from the block's start to the following instruction, which store_exit uses to
    // resume in mid-block.
    o.next = static_cast<uint8_t>(a - pc);
    o.kind = d.op;
    if (Transfers(d.op)) break;
  }
  // Flags that nothing reads before another operation sets them are not worked out. They are
  // all exact where the block may be left: at its end and after each store (which may
  // rewrite the block).
  uint32_t live = kFlags;
  // Walks backwards with the set of flags still needed. In ADD, CMP, BZ the branch needs all, CMP
  // supplies all, and ADD gets its flagless form. In ADD, OR, BC the OR does not supply CY, so ADD
  // keeps its full form.
  for (unsigned i = count; i-- > 0;) {
    Op& o = b.ops[i];
    if (o.kind == kStB || o.kind == kStH || o.kind == kStW || o.kind == kBcond || o.kind == kSetf) {
      live = kFlags;
      continue;
    }
    const uint32_t set = FlagsSet(o.kind);
    // Operations that set no flags are left alone by the first test, and the last one keeps the
    // normal handler where the table holds null.
    if (set && !(set & live) && handlers[kQuietHandlers + o.kind]) o.handler = handlers[kQuietHandlers + o.kind];
    live &= ~set;
  }
  // A count of zero marks an instruction for the full decoder: on entry, count - 1 wraps to the
  // largest 64-bit value, which no budget exceeds.
  b.count = static_cast<uint8_t>(count);
  // An empty block still spans two bytes, so that rewriting its instruction drops it. The first
  // halfword is enough, because it alone decides whether the instruction has a handler.
  b.end = count ? a : pc + 2;
  b.span = static_cast<uint8_t>(b.end - pc);
  // The end entry sits one past the last instruction, so ops needs room for one more than
  // kBlockInstructions. Branches not taken and JAL read the following address from it, and
  // store_exit searches for it.
  b.ops[count].handler = handlers[kEnd];
  b.ops[count].imm = b.end;
  b.ops[count].next = b.span;
  // Marks the lines the block covers; without a mark CodeWritten would return early and leave the
  // block in use after its bytes changed.
  const uint64_t last = (static_cast<uint64_t>(pc) + b.span - 1) >> kLineShift;
  for (uint64_t line = pc >> kLineShift; line <= last; ++line) code_lines_[line & (kLines - 1)] = 1;
  b.pc = pc;
}

// Splits one instruction into operation, registers and immediate. Whatever it does not recognise
// stays kSlow, so an omission here costs speed, not correctness.
void Cpu::DecodeFields(uint32_t pc, Decoded& d) {
  d = Decoded{pc, kSlow, 0, 0, 0, 0};
  // Marking the page before reading it sends later stores there through Memory, which reports them
  // to CodeWritten.
  const uint8_t* page = mem_.MarkCode(pc);
  if (!page) return;
  const uint32_t off = pc & Memory::kPageMask;
  uint16_t h;
  std::memcpy(&h, page + off, 2);
  const unsigned op = h >> 10;
  d.r1 = static_cast<uint8_t>(h & 31);
  d.r2 = static_cast<uint8_t>((h >> 5) & 31);
  auto set = [&](FastOp f, uint32_t imm = 0) {
    d.op = f;
    d.imm = imm;
  };
  if (op < 0x28) {
    switch (op) {
      case 0x00: set(kMov); break;
      case 0x01: set(kAdd); break;
      case 0x02: set(kSub); break;
      case 0x03: set(kCmp); break;
      case 0x06: set(kJmp); break;
      case 0x0C: set(kOr); break;
      case 0x0D: set(kAnd); break;
      case 0x0E: set(kXor); break;
      case 0x0F: set(kNot); break;
      case 0x10: set(kMovI, Sext(h, 5)); break;
      case 0x11: set(kAddI5, Sext(h, 5)); break;
      case 0x12: set(kSetf, h & 15); break;
      case 0x13: set(kCmpI5, Sext(h, 5)); break;
      case 0x14: set(kShlI, h & 31); break;
      case 0x15: set(kShrI, h & 31); break;
      case 0x17: set(kSarI, h & 31); break;
      // The four condition bits start at bit 9 and so overlap the low three opcode bits, which is
      // why one instruction takes eight opcode values.
      case 0x20: case 0x21: case 0x22: case 0x23:
      case 0x24: case 0x25: case 0x26: case 0x27:
        set(kBcond, Sext(h, 9) & ~1u);
        // Bcond has no registers, so r1 carries the condition code to Translate.
        d.r1 = static_cast<uint8_t>((h >> 9) & 15);
        break;
      default: break;
    }
    return;
  }
  // Staying kSlow here leaves the instruction to Run, which fetches each halfword separately. Only
  // the current page's pointer is at hand.
  if (off + 4 > Memory::kPageMask + 1) return;   // the second halfword lies on the next page
  uint16_t second;
  std::memcpy(&second, page + off + 2, 2);
  const uint32_t simm = Sext(second, 16);
  switch (op) {
    case 0x28: set(kMovea, simm); break;
    case 0x29: set(kAddI, simm); break;
    // The low ten bits of the first halfword are the top of a 26-bit displacement. 0xABFF followed
    // by 0xFFFC gives 0x3FFFFFC, which extends to -4.
    case 0x2A: set(kJr, Sext((static_cast<uint32_t>(h) & 0x3FF) << 16 | second, 26) & ~1u); break;
    case 0x2B: set(kJal, Sext((static_cast<uint32_t>(h) & 0x3FF) << 16 | second, 26) & ~1u); break;
    case 0x2C: set(kOrI, second); break;
    case 0x2D: set(kAndI, second); break;
    case 0x2E: set(kXorI, second); break;
    case 0x2F: set(kMovhi, static_cast<uint32_t>(second) << 16); break;
    case 0x30: set(kLdB, simm); break;
    case 0x31: set(kLdH, simm); break;
    case 0x33: set(kLdW, simm); break;
    case 0x34: set(kStB, simm); break;
    case 0x35: set(kStH, simm); break;
    case 0x37: set(kStW, simm); break;
    default: break;
  }
}

// Translated blocks are kept, since a reset changes registers and not memory. NP starts set, so an
// exception before the program clears it goes to the debug vector.
void Cpu::Reset() {
  std::memset(r_, 0, sizeof r_);
  std::memset(sr_, 0, sizeof sr_);
  std::memset(cpr_, 0, sizeof cpr_);
  pc_ = kResetPc;
  sr_[kPsw] = psw::kNp;
  sr_[kEcr] = 0x0000FFF0;
  sr_[kPir] = kPirValue;
  sr_[kTkcw] = kTkcwValue;
  halted_ = false;
}

// The path for values a program loads into system registers. It keeps saved PCs even and PSW
// copies within psw::kMask, and silently ignores writes to the fixed and reserved ones.
void Cpu::WriteSysreg(unsigned n, uint32_t v) {
  n &= 31;
  switch (n) {
    case kEipc: case kFepc: case kDpc:
      sr_[n] = v & ~1u;
      break;
    case kEipsw: case kFepsw: case kPsw: case kDpsw:
      sr_[n] = v & psw::kMask;
      break;
    case kEcr: case kPir: case kTkcw:
      break;
    default:
      if ((n >= 8 && n <= 15) || (n >= 27 && n <= 30)) break;   // reserved
      sr_[n] = v;
      break;
  }
}

// Saves the PC and PSW in one of three places, depending on how deep the processor already is in
// exceptions, and points pc_ at the matching vector. NP is tested first because it is the deepest
// level and EP may be set along with it. The caller's handler is used only at the outermost level.
CpuEvent Cpu::Enter(uint16_t code, uint32_t handler, uint32_t restore_pc) {
  const uint32_t p = sr_[kPsw];
  if (p & psw::kNp) {
    sr_[kDpc] = restore_pc;
    sr_[kDpsw] = p;
    sr_[kPsw] = p | psw::kDp | psw::kNp | psw::kEp | psw::kId;
    pc_ = kDebugVector;
    return CpuEvent::kDebugTrap;
  }
  if (p & psw::kEp) {
    sr_[kFepc] = restore_pc;
    sr_[kFepsw] = p;
    // A nested exception puts its code in the upper half of ECR, so the code of the outer one in
    // the lower half survives.
    sr_[kEcr] = (sr_[kEcr] & 0xFFFF) | static_cast<uint32_t>(code) << 16;
    sr_[kPsw] = p | psw::kNp | psw::kId;
    pc_ = 0xFFFFFFD0;
    return CpuEvent::kException;
  }
  sr_[kEipc] = restore_pc;
  sr_[kEipsw] = p;
  sr_[kEcr] = (sr_[kEcr] & 0xFFFF0000) | code;
  // p was copied before this change, so RETI restores the flags and levels as they were.
  sr_[kPsw] = p | psw::kEp | psw::kId;
  pc_ = handler;
  return CpuEvent::kException;
}

// Clamps to the signed 32-bit range and sets SAT when it had to. SAT is never cleared here, so it
// stays on through later results that fit, until the PSW is written.
uint32_t Cpu::Saturate(int64_t v) {
  if (v > INT32_MAX) {
    sr_[kPsw] |= psw::kSat;
    return 0x7FFFFFFF;
  }
  if (v < INT32_MIN) {
    sr_[kPsw] |= psw::kSat;
    return 0x80000000;
  }
  return static_cast<uint32_t>(v);
}

// Executes up to max instructions and returns why it stopped, with the number completed in
// executed. An instruction that raises an exception counts, and so does HALT; a break instruction
// does not, and the PC stays on it.
CpuEvent Cpu::Run(uint64_t max, uint64_t* executed) {
  CpuEvent event = CpuEvent::kBudget;
  if (halted_) {
    if (executed) *executed = 0;
    return CpuEvent::kHalt;
  }
  // Fetch window: the region that holds the current PC.
  const uint8_t* win = nullptr;
  uint32_t win_base = 0;
  uint64_t win_size = 0;
  // The PC is kept in a local while running. pc_ has to be brought up to date before Enter or an
  // Exec helper is called, and read back afterwards because they move it.
  uint32_t pc = pc_;
  uint32_t* const r = r_;

  // An instruction fetched from unmapped memory is taken as the invalid opcode 0x7C04, so a
  // jump into nowhere raises the invalid-opcode exception at once.
  auto fetch = [&](uint32_t a, bool first) -> uint16_t {
    // The 32-bit subtraction makes an address below the window a huge offset, so one comparison
    // rejects both sides. The window starts with size 0, so the first fetch always looks one up.
    uint64_t off = static_cast<uint32_t>(a - win_base);
    if (off + 2 > win_size) {
      win = mem_.Window(a, &win_base, &win_size);
      if (!win) {
        win_size = 0;
        // Only the first halfword is replaced by the invalid opcode; a missing second one is
        // whatever Memory reads there.
        return first ? kUnmappedFetch : mem_.Read16(a);
      }
      off = a - win_base;
      // The window may end in the middle of a halfword, and then Memory puts the two bytes
      // together.
      if (off + 2 > win_size) return mem_.Read16(a);
    }
    uint16_t h;
    std::memcpy(&h, win + off, 2);
    return h;
  };

// Enters an exception from the instruction at pc and leaves the loop when the caller wants it.
#define VXO_RAISE(code, handler, restore)                     \
  do {                                                        \
    pc_ = pc;                                                 \
    const CpuEvent e_ = Enter((code), (handler), (restore));  \
    pc = pc_;                                                 \
    if (report_exceptions_ || e_ == CpuEvent::kDebugTrap) {   \
      event = e_;                                             \
      --left;                                                    \
      goto out;                                               \
    }                                                         \
    goto next;                                                \
  } while (0)

  Block* const blocks = blocks_.get();
  const uintptr_t* const pages = mem_.page_table();
  // Aligned accesses (every decoded load and store but the byte ones is aligned) never cross a
  // page; a page without an entry, or one that may hold code, takes Memory's own path.
  auto bytes = [pages](uint32_t a) {
    // A page entry holds the host address with flags in its low bits, which have to be masked off
    // before use.
    return reinterpret_cast<uint8_t*>(pages[a >> Memory::kPageShift] & ~Memory::kFlagBits) + (a & Memory::kPageMask);
  };
  // Reads need only an entry, so ROM and pages holding code are still read directly.
  auto readable = [pages](uint32_t a) { return pages[a >> Memory::kPageShift] != 0; };
  auto plainStore = [pages](uint32_t a) {
    return (pages[a >> Memory::kPageShift] & Memory::kFlagBits) == Memory::kWritablePage;
  };
  // Handlers by FastOp, then Bcond by condition code.
  static void* const kHandlers[] = {
      &&slow, &&f_mov, &&f_add, &&f_sub, &&f_cmp, &&f_shli, &&f_shri, &&f_sari, &&f_jmp, &&f_or,
      &&f_and, &&f_xor, &&f_not, &&f_movi, &&f_addi5, &&f_setf, &&f_cmpi5, &&f_b5, &&f_movea,
      &&f_addi, &&f_jr, &&f_jal, &&f_ori, &&f_xori, &&f_andi, &&f_movhi, &&f_ldb, &&f_ldh,
      &&f_ldw, &&f_stb, &&f_sth, &&f_stw, &&f_end,
      &&f_b0, &&f_b1, &&f_b2, &&f_b3, &&f_b4, &&f_b5, &&f_b6, &&f_b7,
      &&f_b8, &&f_b9, &&f_b10, &&f_b11, &&f_b12, &&f_b13, &&f_b14, &&f_b15,
      nullptr, nullptr, &&q_add, &&q_sub, &&q_none, &&q_shli, &&q_shri, &&q_sari, nullptr, &&q_or,
      &&q_and, &&q_xor, &&q_not, nullptr, &&q_addi5, nullptr, &&q_none, nullptr, nullptr,
      &&f_movea, nullptr, nullptr, &&q_ori, &&q_xori, &&q_andi, nullptr, nullptr, nullptr,
      nullptr, nullptr, nullptr, nullptr, nullptr,
  };
  // Catches a missing or extra label, though not two in the wrong order.
  static_assert(sizeof kHandlers / sizeof kHandlers[0] == kHandlerCount);
  static_assert(kAddI == 19 && kStW == 31);   // the quiet row above follows FastOp

  // While blocks run the flags are kept as the operation left them: Z and S from fres, OV
  // in fov's sign bit, CY in fcy (0 or 1). sr_[kPsw] holds them again before the full
  // decoder runs and on the way out. The budget left is counted down once per block.
  uint32_t fres, fov, fcy;
  // Builds the flag part of a PSW from the three variables. SETF uses it as a table index, and the
  // full decoder merges it into the real PSW.
  auto flagBits = [&]() -> uint32_t {
    return (fres == 0 ? psw::kZ : 0) | (fres >> 31) * psw::kS | (fov >> 31) * psw::kOv | fcy * psw::kCy;
  };
  auto takeFlags = [&](uint32_t p) {
    // fres need not be the original result, only one with the same flags: 0 for Z, 0x80000000 for
    // S and 1 for neither. One value cannot show both Z and S.
    fres = (p & psw::kZ) ? 0 : (p & psw::kS) ? 0x80000000u : 1;
    fov = (p & psw::kOv) ? 0x80000000u : 0;
    fcy = (p & psw::kCy) ? 1 : 0;
  };
  uint64_t left = max;
  Block* b;
  const Op* op;
// Runs the block at pc whole when the budget holds all of it, else one instruction through
// the full decoder.
#define VXO_ENTER()                                                       \
  do {                                                                    \
    b = &blocks[(pc >> 1) & (kBlocks - 1)];                               \
    if (b->pc != pc) Translate(pc, *b, kHandlers);                        \
    if (static_cast<uint64_t>(b->count) - 1 >= left) goto slow;           \
    left -= b->count;                                                     \
    op = b->ops;                                                          \
    goto *op->handler;                                                    \
  } while (0)
// There is no count to test between instructions, because the end entry of a block, or a transfer
// before it, leaves the chain.
#define VXO_NEXT()        \
  do {                    \
    ++op;                 \
    goto *op->handler;    \
  } while (0)
  // Z and S both set (only LDSR makes that) has no such form: the full decoder runs until an
  // operation sets them again.
  constexpr uint32_t kZS = psw::kZ | psw::kS;
  if ((sr_[kPsw] & kZS) == kZS) goto slow_exact;
  takeFlags(sr_[kPsw]);
  VXO_ENTER();
  f_mov: r[op->r2] = r[op->r1]; VXO_NEXT();
  f_add: {
    // Both operands are copied before reg2 is written, as the flags still need them and reg1 may
    // be the same register.
    const uint32_t a = r[op->r2], c = r[op->r1], res = a + c;
    fcy = res < a;
    // The whole word is kept and only its sign bit counts, which leaves the shift to the few
    // places that read OV.
    fov = (a ^ res) & (c ^ res);
    fres = res;
    r[op->r2] = res;
    VXO_NEXT();
  }
  f_sub: {
    const uint32_t a = r[op->r2], c = r[op->r1], res = a - c;
    fcy = a < c;
    fov = (a ^ c) & (a ^ res);
    fres = res;
    r[op->r2] = res;
    VXO_NEXT();
  }
  f_cmp: {
    const uint32_t a = r[op->r2], c = r[op->r1], res = a - c;
    fcy = a < c;
    fov = (a ^ c) & (a ^ res);
    fres = res;
    VXO_NEXT();
  }
  f_shli: {
    const uint32_t a = r[op->r2], res = a << op->imm;
    // CY is the last bit shifted out: 0x80000001 shifted left by 1 gives 1. A count of 0 needs the
    // test, because a shift by 32 is undefined in C++.
    fcy = op->imm ? (a >> (32 - op->imm)) & 1 : 0;
    fov = 0;
    fres = res;
    r[op->r2] = res;
    VXO_NEXT();
  }
  f_shri: {
    const uint32_t a = r[op->r2], res = a >> op->imm;
    // The last bit out is at imm - 1: 5 shifted right by 1 loses a 1, and by 2 loses a 0.
    fcy = op->imm ? (a >> (op->imm - 1)) & 1 : 0;
    fov = 0;
    fres = res;
    r[op->r2] = res;
    VXO_NEXT();
  }
  f_sari: {
    const uint32_t a = r[op->r2];
    const uint32_t res = static_cast<uint32_t>(static_cast<int32_t>(a) >> op->imm);
    fcy = op->imm ? (a >> (op->imm - 1)) & 1 : 0;
    fov = 0;
    fres = res;
    r[op->r2] = res;
    VXO_NEXT();
  }
// fcy is not touched, so the carry of an earlier operation passes through, as FlagsSet promises
// Translate.
#define VXO_LOGIC(label, expression)                              \
  label: {                                                        \
    const uint32_t a = r[op->r2], c = r[op->r1];                  \
    const uint32_t res = (expression);                            \
    fov = 0;                                                      \
    fres = res;                                                   \
    r[op->r2] = res;                                              \
    (void)a;                                                      \
    VXO_NEXT();                                                   \
  }
  VXO_LOGIC(f_or, a | c)
  VXO_LOGIC(f_and, a & c)
  VXO_LOGIC(f_xor, a ^ c)
  VXO_LOGIC(f_not, ~c)
#undef VXO_LOGIC
  f_movi: r[op->r2] = op->imm; VXO_NEXT();
  f_addi5: {
    const uint32_t a = r[op->r2], c = op->imm, res = a + c;
    fcy = res < a;
    fov = (a ^ res) & (c ^ res);
    fres = res;
    r[op->r2] = res;
    VXO_NEXT();
  }
  f_addi: {
    // The first operand is reg1, unlike the five-bit form, so reg2 is only written and may be r0.
    const uint32_t a = r[op->r1], c = op->imm, res = a + c;
    fcy = res < a;
    fov = (a ^ res) & (c ^ res);
    fres = res;
    r[op->r2] = res;
    VXO_NEXT();
  }
  // Translate stored the condition's 16 answers in imm, so the current flags pick one bit. The
  // table 0xFFFF of condition 5 gives 1 whatever the flags are.
  f_setf: r[op->r2] = (op->imm >> flagBits()) & 1; VXO_NEXT();
  f_cmpi5: {
    const uint32_t a = r[op->r2], c = op->imm, res = a - c;
    fcy = a < c;
    fov = (a ^ c) & (a ^ res);
    fres = res;
    VXO_NEXT();
  }
  f_movea: r[op->r2] = r[op->r1] + op->imm; VXO_NEXT();
  // ORI, XORI and ANDI take a zero-extended immediate.
  f_ori: {
    const uint32_t res = r[op->r1] | op->imm;
    fov = 0;
    fres = res;
    r[op->r2] = res;
    VXO_NEXT();
  }
  f_xori: {
    const uint32_t res = r[op->r1] ^ op->imm;
    fov = 0;
    fres = res;
    r[op->r2] = res;
    VXO_NEXT();
  }
  f_andi: {
    const uint32_t res = r[op->r1] & op->imm;
    fov = 0;
    fres = res;
    r[op->r2] = res;
    VXO_NEXT();
  }
  f_movhi: r[op->r2] = r[op->r1] + op->imm; VXO_NEXT();
  f_ldb: {
    const uint32_t a = r[op->r1] + op->imm;
    // A byte is sign-extended: 0x80 loads as 0xFFFFFF80. A page without an entry falls back to
    // Memory.
    r[op->r2] = Sext(readable(a) ? *bytes(a) : mem_.Read8(a), 8);
    VXO_NEXT();
  }
  f_ldh: {
    // A misaligned address is rounded down instead of raising an exception: a halfword at 0x1003
    // is read at 0x1002, and a word at 0x1007 at 0x1004.
    const uint32_t a = (r[op->r1] + op->imm) & ~1u;
    uint16_t v;
    if (readable(a)) std::memcpy(&v, bytes(a), 2);
    else v = mem_.Read16(a);
    r[op->r2] = Sext(v, 16);
    VXO_NEXT();
  }
  f_ldw: {
    const uint32_t a = (r[op->r1] + op->imm) & ~3u;
    uint32_t v;
    if (readable(a)) std::memcpy(&v, bytes(a), 4);
    else v = mem_.Read32(a);
    r[op->r2] = v;
    VXO_NEXT();
  }
  // A store into a page that may hold code goes through Memory, which reports it; when that
  // dropped a block, the rest of this one is decoded again.
  f_stb: {
    const uint32_t a = r[op->r1] + op->imm;
    const uint8_t v = static_cast<uint8_t>(r[op->r2]);
    if (plainStore(a)) {
      *bytes(a) = v;
      VXO_NEXT();
    }
    // Cleared just before the write, so that a set value afterwards can only come from this store.
    // Ops already decoded after it may then describe old bytes and must not run.
    blocks_dropped_ = false;
    mem_.Write8(a, v);
    if (blocks_dropped_) goto store_exit;
    VXO_NEXT();
  }
  f_sth: {
    const uint32_t a = (r[op->r1] + op->imm) & ~1u;
    const uint16_t v = static_cast<uint16_t>(r[op->r2]);
    if (plainStore(a)) {
      std::memcpy(bytes(a), &v, 2);
      VXO_NEXT();
    }
    blocks_dropped_ = false;
    mem_.Write16(a, v);
    if (blocks_dropped_) goto store_exit;
    VXO_NEXT();
  }
  f_stw: {
    const uint32_t a = (r[op->r1] + op->imm) & ~3u;
    const uint32_t v = r[op->r2];
    if (plainStore(a)) {
      std::memcpy(bytes(a), &v, 4);
      VXO_NEXT();
    }
    blocks_dropped_ = false;
    mem_.Write32(a, v);
    if (blocks_dropped_) goto store_exit;
    VXO_NEXT();
  }
  // Without flags.
  q_add: r[op->r2] += r[op->r1]; VXO_NEXT();
  q_sub: r[op->r2] -= r[op->r1]; VXO_NEXT();
  // A compare whose flags are replaced before anything reads them has nothing left to do, but its
  // slot stays so that the block's count and offsets hold.
  q_none: VXO_NEXT();
  q_shli: r[op->r2] <<= op->imm; VXO_NEXT();
  q_shri: r[op->r2] >>= op->imm; VXO_NEXT();
  q_sari: r[op->r2] = static_cast<uint32_t>(static_cast<int32_t>(r[op->r2]) >> op->imm); VXO_NEXT();
  q_or: r[op->r2] |= r[op->r1]; VXO_NEXT();
  q_and: r[op->r2] &= r[op->r1]; VXO_NEXT();
  q_xor: r[op->r2] ^= r[op->r1]; VXO_NEXT();
  q_not: r[op->r2] = ~r[op->r1]; VXO_NEXT();
  q_addi5: r[op->r2] += op->imm; VXO_NEXT();
  q_ori: r[op->r2] = r[op->r1] | op->imm; VXO_NEXT();
  q_xori: r[op->r2] = r[op->r1] ^ op->imm; VXO_NEXT();
  q_andi: r[op->r2] = r[op->r1] & op->imm; VXO_NEXT();
  // Transfers: the op after the last instruction holds the address that follows the block.
  f_jmp: pc = r[op->r1] & ~1u; VXO_ENTER();
  f_jr: pc = op->imm; VXO_ENTER();
  // op[1] is the end entry, so its imm is the address after the JAL, which is the return address.
  f_jal: r[31] = op[1].imm; pc = op->imm; VXO_ENTER();
  // Reached when the block stopped at a limit or before an instruction it could not hold;
  // execution goes on at that address.
  f_end: pc = op->imm; VXO_ENTER();
// Both outcomes end the block, and the address not jumped to comes from the end entry.
#define VXO_BRANCH(label, condition)                \
  label:                                            \
    pc = (condition) ? op->imm : op[1].imm;         \
    VXO_ENTER();
  // Conditions work on the raw variables instead of building a PSW. For LT, comparing 0x80000000
  // with 1 gives fres 0x7FFFFFFF and a set top bit in fov, so the exclusive-or has its top bit set
  // and the branch is taken.
  VXO_BRANCH(f_b0, fov >> 31)                                   // V
  VXO_BRANCH(f_b1, fcy)                                         // C
  VXO_BRANCH(f_b2, fres == 0)                                   // Z
  VXO_BRANCH(f_b3, fcy | (fres == 0))                           // NH
  VXO_BRANCH(f_b4, fres >> 31)                                  // N
  VXO_BRANCH(f_b5, true)                                        // BR
  VXO_BRANCH(f_b6, (fres ^ fov) >> 31)                          // LT
  VXO_BRANCH(f_b7, ((fres ^ fov) >> 31) | (fres == 0))          // LE
  VXO_BRANCH(f_b8, !(fov >> 31))                                // NV
  VXO_BRANCH(f_b9, !fcy)                                        // NC
  VXO_BRANCH(f_b10, fres != 0)                                  // NZ
  VXO_BRANCH(f_b11, !(fcy | (fres == 0)))                       // H
  VXO_BRANCH(f_b12, !(fres >> 31))                              // P
  VXO_BRANCH(f_b13, false)                                      // NOP
  VXO_BRANCH(f_b14, !((fres ^ fov) >> 31))                      // GE
  VXO_BRANCH(f_b15, !(((fres ^ fov) >> 31) | (fres == 0)))      // GT
#undef VXO_BRANCH
store_exit: {
  // The budget was charged for the whole block on entry, so the instructions not run are given
  // back. The store's own block may have been dropped and its pc erased, so the start is recovered
  // from the end entry, whose address less its span is the block's start.
  const Op* last = op;
  while (last->handler != kHandlers[kEnd]) ++last;
  pc = last->imm - last->next + op->next;
  // If the store is second of five instructions, op has index 1 and the end entry index 5, so 5 -
  // 1 - 1 = 3 instructions are returned.
  left += static_cast<unsigned>(last - op) - 1;
  VXO_ENTER();
}

slow:
  sr_[kPsw] = (sr_[kPsw] & ~kFlags) | flagBits();
slow_exact:
  // This is where the budget runs out. With nothing left, no block fits, so each entry comes here,
  // also when max was 0.
  if (left == 0) goto out;
  {
    const uint16_t h = fetch(pc, true);
    const unsigned r1 = h & 31, r2 = (h >> 5) & 31;
    // The full decoder changes the stored PSW directly; the flag variables are stale until next
    // reloads them.
    uint32_t& psw_ref = sr_[kPsw];
    switch (h >> 10) {
      case 0x00:  // MOV reg1, reg2
        r[r2] = r[r1];
        pc += 2;
        break;
      case 0x01: {  // ADD
        const uint32_t a = r[r2], b = r[r1], res = a + b;
        psw_ref = (psw_ref & ~kFlags) | AddFlags(a, b, res);
        r[r2] = res;
        pc += 2;
        break;
      }
      case 0x02: case 0x03: {  // SUB, CMP
        const uint32_t a = r[r2], b = r[r1], res = a - b;
        psw_ref = (psw_ref & ~kFlags) | SubFlags(a, b, res);
        if ((h >> 10) == 0x02) r[r2] = res;
        pc += 2;
        break;
      }
      case 0x04: case 0x14: {  // SHL
        // The count comes from a register or from the instruction's low five bits, and only five
        // bits of it count, so shifting by 33 shifts by 1.
        const unsigned c = ((h >> 10) == 0x04 ? r[r1] : h) & 31;
        const uint32_t a = r[r2], res = a << c;
        const uint32_t cy = c ? (a >> (32 - c)) & 1 : 0;
        psw_ref = (psw_ref & ~kFlags) | ZS(res) | (cy ? psw::kCy : 0);
        r[r2] = res;
        pc += 2;
        break;
      }
      case 0x05: case 0x15: {  // SHR
        const unsigned c = ((h >> 10) == 0x05 ? r[r1] : h) & 31;
        const uint32_t a = r[r2], res = a >> c;
        const uint32_t cy = c ? (a >> (c - 1)) & 1 : 0;
        psw_ref = (psw_ref & ~kFlags) | ZS(res) | (cy ? psw::kCy : 0);
        r[r2] = res;
        pc += 2;
        break;
      }
      case 0x07: case 0x17: {  // SAR
        const unsigned c = ((h >> 10) == 0x07 ? r[r1] : h) & 31;
        const uint32_t a = r[r2];
        const uint32_t res = static_cast<uint32_t>(static_cast<int32_t>(a) >> c);
        const uint32_t cy = c ? (a >> (c - 1)) & 1 : 0;
        psw_ref = (psw_ref & ~kFlags) | ZS(res) | (cy ? psw::kCy : 0);
        r[r2] = res;
        pc += 2;
        break;
      }
      case 0x06:  // JMP [reg1]
        pc = r[r1] & ~1u;
        break;
      case 0x08: case 0x0A: {  // MUL, MULU
        uint32_t lo, hi;
        bool ov;
        if ((h >> 10) == 0x08) {
          const int64_t p = static_cast<int64_t>(static_cast<int32_t>(r[r2])) *
                            static_cast<int32_t>(r[r1]);
          lo = static_cast<uint32_t>(p);
          hi = static_cast<uint32_t>(static_cast<uint64_t>(p) >> 32);
          // OV means the product does not fit in 32 signed bits. 0x10000 times 0x10000 gives lo 0
          // and hi 1, so OV and Z are both set.
          ov = p != static_cast<int32_t>(lo);
        } else {
          const uint64_t p = static_cast<uint64_t>(r[r2]) * r[r1];
          lo = static_cast<uint32_t>(p);
          hi = static_cast<uint32_t>(p >> 32);
          ov = hi != 0;
        }
        psw_ref = (psw_ref & ~(psw::kZ | psw::kS | psw::kOv)) | ZS(lo) | (ov ? psw::kOv : 0);
        // r30 is written first, so when reg2 is r30 the low word is what remains. Division below
        // keeps the same order for its remainder.
        r[30] = hi;
        r[r2] = lo;
        pc += 2;
        break;
      }
      case 0x09: case 0x0B: {  // DIV, DIVU
        const uint32_t a = r[r2], b = r[r1];
        // The saved PC is the division itself, so returning from the handler tries it again.
        if (b == 0) VXO_RAISE(exc::kZeroDivide, 0xFFFFFF80, pc);
        uint32_t q, rem;
        bool ov = false;
        if ((h >> 10) == 0x09) {
          // The quotient 2^31 does not fit, and the C++ division would be undefined, so the result
          // is given directly with OV set.
          if (a == 0x80000000 && b == 0xFFFFFFFF) {
            q = 0x80000000;
            rem = 0;
            ov = true;
          } else {
            q = static_cast<uint32_t>(static_cast<int32_t>(a) / static_cast<int32_t>(b));
            rem = static_cast<uint32_t>(static_cast<int32_t>(a) % static_cast<int32_t>(b));
          }
        } else {
          q = a / b;
          rem = a % b;
        }
        psw_ref = (psw_ref & ~(psw::kZ | psw::kS | psw::kOv)) | ZS(q) | (ov ? psw::kOv : 0);
        r[30] = rem;
        r[r2] = q;
        pc += 2;
        break;
      }
      case 0x0C: case 0x0D: case 0x0E: case 0x0F: {  // OR, AND, XOR, NOT
        const uint32_t a = r[r2], b = r[r1];
        uint32_t res;
        switch (h >> 10) {
          case 0x0C: res = a | b; break;
          case 0x0D: res = a & b; break;
          case 0x0E: res = a ^ b; break;
          default: res = ~b; break;
        }
        psw_ref = (psw_ref & ~(psw::kZ | psw::kS | psw::kOv)) | ZS(res);
        r[r2] = res;
        pc += 2;
        break;
      }
      case 0x10:  // MOV imm5, reg2
        r[r2] = Sext(h, 5);
        pc += 2;
        break;
      case 0x11: {  // ADD imm5, reg2
        const uint32_t a = r[r2], b = Sext(h, 5), res = a + b;
        psw_ref = (psw_ref & ~kFlags) | AddFlags(a, b, res);
        r[r2] = res;
        pc += 2;
        break;
      }
      case 0x12: {  // SETF
        const unsigned c = h & 15;
        r[r2] = c == 13 ? ((psw_ref & psw::kSat) ? 1 : 0) : (Condition(c, psw_ref) ? 1 : 0);
        pc += 2;
        break;
      }
      case 0x13: {  // CMP imm5, reg2
        const uint32_t a = r[r2], b = Sext(h, 5), res = a - b;
        psw_ref = (psw_ref & ~kFlags) | SubFlags(a, b, res);
        pc += 2;
        break;
      }
      case 0x16:  // EI
        psw_ref &= ~psw::kId;
        pc += 2;
        break;
      case 0x1E:  // DI
        psw_ref |= psw::kId;
        pc += 2;
        break;
      case 0x18: {  // TRAP
        const unsigned v = h & 31;
        // The saved PC is past the TRAP, so RETI continues after it. Numbers 0 to 15 and 16 to 31
        // have separate handlers.
        VXO_RAISE(static_cast<uint16_t>(exc::kTrapBase + v), v < 16 ? 0xFFFFFFA0 : 0xFFFFFFB0,
                  pc + 2);
        break;
      }
      case 0x19:  // RETI (bit 0 clear), BRKRET (bit 0 set)
        // Undoes what Enter did, choosing the saved pair by the same level: NP before the ordinary
        // one. The PSW is tested and the PC taken before the PSW is overwritten.
        if (h & 1) {
          pc = sr_[kDpc];
          psw_ref = sr_[kDpsw];
        } else if (psw_ref & psw::kNp) {
          pc = sr_[kFepc];
          psw_ref = sr_[kFepsw];
        } else {
          pc = sr_[kEipc];
          psw_ref = sr_[kEipsw];
        }
        pc &= ~1u;
        break;
      case 0x1A:  // HALT, STBY
        // The PC moves on first, so that it points after the HALT while the processor stands
        // still. From here Run returns at once until halted_ is cleared.
        pc += 2;
        halted_ = true;
        event = CpuEvent::kHalt;
        --left;
        goto out;
      case 0x1B: {  // break instructions and vector operations
        // These three encodings are breaks whatever follows, so the next halfword is not fetched
        // for them.
        if (h == 0x6C24 || h == 0x6C34 || h == 0x6C44) {
          event = CpuEvent::kBreak;
          goto out;
        }
        const uint16_t second = fetch(pc + 2, false);
        // Otherwise the second halfword decides: in these ranges it belongs to a vector operation,
        // and outside them the first halfword is a break of its own.
        if ((second >= 0x6800 && second < 0x7000) || second >= 0x7C00) {
          pc_ = pc;
          if (!ExecVector(h, second)) VXO_RAISE(exc::kInvalidOpcode, 0xFFFFFF90, pc);
          pc = pc_;
          break;
        }
        event = CpuEvent::kBreak;
        goto out;
      }
      case 0x1C:  // LDSR reg2, regID
        // The register numbers swap roles here: the low field names the system register and reg2
        // is the source.
        WriteSysreg(r1, r[r2]);
        pc += 2;
        break;
      case 0x1D: {  // STSR regID, reg2
        const unsigned id = r1;
        // The same numbers whose writes WriteSysreg discards; they read as 0.
        const bool reserved = (id >= 8 && id <= 15) || (id >= 27 && id <= 30);
        r[r2] = reserved ? 0 : sr_[id];
        pc += 2;
        break;
      }
      case 0x1F: {  // bit strings; the rest of the group is not executed on this board
        const unsigned sub = h & 31;
        // Other values raise the exception, among them the 4 in the halfword that stands for
        // unmapped memory.
        if (sub <= 3 || (sub >= 8 && sub <= 15)) {
          pc_ = pc;
          ExecBitString(sub);
          pc = pc_;
          break;
        }
        VXO_RAISE(exc::kInvalidOpcode, 0xFFFFFF90, pc);
        break;
      }
      case 0x20: case 0x21: case 0x22: case 0x23:
      case 0x24: case 0x25: case 0x26: case 0x27:  // Bcond
        // The displacement counts from the branch's own address, not from the instruction after
        // it.
        if (Condition((h >> 9) & 15, psw_ref))
          pc += Sext(h, 9) & ~1u;
        else
          pc += 2;
        break;
      default: {  // 32-bit formats
        // Held in 32 bits so that MOVHI can shift it left by 16 without losing bits.
        const uint32_t second = fetch(pc + 2, false);
        const uint32_t simm = Sext(second, 16);
        switch (h >> 10) {
          case 0x28:  // MOVEA
            r[r2] = r[r1] + simm;
            pc += 4;
            break;
          case 0x29: {  // ADDI
            const uint32_t a = r[r1], res = a + simm;
            psw_ref = (psw_ref & ~kFlags) | AddFlags(a, simm, res);
            r[r2] = res;
            pc += 4;
            break;
          }
          case 0x2A: case 0x2B: {  // JR, JAL
            const uint32_t disp = Sext((static_cast<uint32_t>(h) & 0x3FF) << 16 | second, 26) & ~1u;
            if ((h >> 10) == 0x2B) r[31] = pc + 4;
            pc += disp;
            break;
          }
          case 0x2C: case 0x2E: {  // ORI, XORI
            const uint32_t res = (h >> 10) == 0x2C ? (r[r1] | second) : (r[r1] ^ second);
            psw_ref = (psw_ref & ~(psw::kZ | psw::kS | psw::kOv)) | ZS(res);
            r[r2] = res;
            pc += 4;
            break;
          }
          case 0x2D: {  // ANDI
            // The immediate is zero-extended, so the result is at most 0xFFFF and S cannot be set.
            const uint32_t res = r[r1] & second;
            psw_ref = (psw_ref & ~(psw::kZ | psw::kS | psw::kOv)) | (res == 0 ? psw::kZ : 0);
            r[r2] = res;
            pc += 4;
            break;
          }
          case 0x2F:  // MOVHI
            r[r2] = r[r1] + (second << 16);
            pc += 4;
            break;
          case 0x30:  // LD.B
            r[r2] = Sext(mem_.Read8(r[r1] + simm), 8);
            pc += 4;
            break;
          case 0x31:  // LD.H
            r[r2] = Sext(mem_.Read16((r[r1] + simm) & ~1u), 16);
            pc += 4;
            break;
          case 0x33:  // LD.W
            r[r2] = mem_.Read32((r[r1] + simm) & ~3u);
            pc += 4;
            break;
          case 0x34:  // ST.B
            mem_.Write8(r[r1] + simm, static_cast<uint8_t>(r[r2]));
            pc += 4;
            break;
          case 0x35:  // ST.H
            mem_.Write16((r[r1] + simm) & ~1u, static_cast<uint16_t>(r[r2]));
            pc += 4;
            break;
          case 0x37:  // ST.W
            mem_.Write32((r[r1] + simm) & ~3u, r[r2]);
            pc += 4;
            break;
          case 0x38:  // IN.B
            // Unlike LD.B and LD.H, port reads are not sign-extended here.
            r[r2] = io_.Read(r[r1] + simm, 1);
            pc += 4;
            break;
          case 0x39:  // IN.H
            r[r2] = io_.Read((r[r1] + simm) & ~1u, 2);
            pc += 4;
            break;
          case 0x3B:  // IN.W
            r[r2] = io_.Read((r[r1] + simm) & ~3u, 4);
            pc += 4;
            break;
          case 0x3C:  // OUT.B
            io_.Write(r[r1] + simm, r[r2] & 0xFF, 1);
            pc += 4;
            break;
          case 0x3D:  // OUT.H
            io_.Write((r[r1] + simm) & ~1u, r[r2] & 0xFFFF, 2);
            pc += 4;
            break;
          case 0x3F:  // OUT.W
            io_.Write((r[r1] + simm) & ~3u, r[r2], 4);
            pc += 4;
            break;
          case 0x3A: {  // CAXI disp[reg1], reg2
            // Compare and exchange: memory takes r30 if it still holds reg2's value, else its own
            // value is written back. With 0 in memory and in reg2 and 1 in r30, memory becomes 1
            // and Z is set. reg2 receives the old value either way.
            const uint32_t adr = (r[r1] + simm) & ~3u;
            const uint32_t t = mem_.Read32(adr), a = r[r2];
            psw_ref = (psw_ref & ~kFlags) | SubFlags(a, t, a - t);
            mem_.Write32(adr, a == t ? r[30] : t);
            r[r2] = t;
            pc += 4;
            break;
          }
          case 0x32: case 0x36: {  // MULI, MACI
            // The product is below 2^47 in size, so adding a 32-bit register cannot overflow 64
            // bits. For MACI, 0x7FFFFFFF plus 1 times 1 exceeds the range and is clamped back to
            // 0x7FFFFFFF with SAT set.
            const int64_t p = static_cast<int64_t>(static_cast<int32_t>(r[r1])) *
                              static_cast<int32_t>(simm);
            r[r2] = Saturate((h >> 10) == 0x32 ? p : p + static_cast<int32_t>(r[r2]));
            pc += 4;
            break;
          }
          default: {  // 0x3E: floating point, V830 three-operand, block and coprocessor ops
            // kBudget stands for no fault. A false return means the instruction is not known,
            // while a fault set on a true return has already been entered, so it must not be
            // raised again.
            CpuEvent fault = CpuEvent::kBudget;
            pc_ = pc;
            if (!ExecExtended(h, static_cast<uint16_t>(second), &fault))
              VXO_RAISE(exc::kInvalidOpcode, 0xFFFFFF90, pc);
            // Follows the same rule as VXO_RAISE: the caller sees the exception if it asked for it
            // or if it is a debug trap; otherwise execution goes on in the handler.
            if (fault != CpuEvent::kBudget) {
              pc = pc_;
              if (report_exceptions_ || fault == CpuEvent::kDebugTrap) {
                event = fault;
                --left;
                goto out;
              }
            }
            pc = pc_;
            break;
          }
        }
        break;
      }
    }
  }
next:
  // The full decoder writes r0 like any register, so it is set back to zero before anything can
  // read it.
  r[0] = 0;
  --left;
  if ((sr_[kPsw] & kZS) == kZS) goto slow_exact;
  takeFlags(sr_[kPsw]);
  VXO_ENTER();
// Every path here comes from the full decoder, so the stored PSW already holds the exact flags.
out:
#undef VXO_RAISE
#undef VXO_ENTER
#undef VXO_NEXT
  // Paths that jump straight here skipped the reset of r0 above.
  r_[0] = 0;
  pc_ = pc;
  if (executed) *executed = max - left;
  return event;
}

}  // namespace board
