// ReadDwarf2Lines: the ".debug_line" programs into modules and line entries. A program that
// breaks the rules (another opcode base, a line range of 0, a file index that names no file,
// a header or operand past its end) ends the line reading; the lines read so far stay.
#include <string>
#include <vector>

#include "engine/engine_words.h"
#include "program/dwarf2.h"
#include "program/elf_reader.h"
#include "program/elf_reader_bytes.h"
#include "program/load_command.h"
#include "program/module_lines.h"

namespace program {

namespace {

// Opcodes 1 to 9 are the standard ones and 0 starts an extended one; from 10 up, one opcode moves
// both address and line and makes a row.
constexpr uint8_t kOpcodeBase = 10;
constexpr size_t kMaxFileNames = 1024;
// Counts each name with one byte for a terminator, over the header's files and those defined
// inside the program.
constexpr size_t kFileNameBytes = 0x10000;

enum : uint8_t {
  kLnsCopy = 1, kLnsAdvancePc, kLnsAdvanceLine, kLnsSetFile, kLnsSetColumn, kLnsNegateStmt,
  kLnsSetBasicBlock, kLnsConstAddPc, kLnsFixedAdvancePc,
};
enum : uint8_t { kLneEndSequence = 1, kLneSetAddress = 2, kLneDefineFile = 3 };

bool IsAbsolute(const std::string& name) {
  return (!name.empty() && (name[0] == '\\' || name[0] == '/')) ||
         (name.size() > 2 && name[1] == ':' && (name[2] == '\\' || name[2] == '/'));
}

// State of one program: its header values, its file table and the registers that the opcodes
// change. ReadDwarf2Lines makes a fresh one for each program, so file numbers do not carry over.
struct LineProgram {
  uint32_t offset = 0;  // of the program in the section: the key of its compile directory
  uint8_t minInstruction = 1;
  int8_t lineBase = 0;
  uint8_t lineRange = 1;
  // The address and line steps of each opcode from the opcode base up, worked out once per program.
  uint32_t opcodeAddressStep[256] = {};
  int32_t opcodeLineStep[256] = {};
  std::vector<std::string> files;
  size_t fileBytes = 0;
  // Registers.
  uint32_t file = 1, address = 0;
  // Signed and 64 bits wide, so that a step below zero can be made up by a later one; it is cut to
  // 32 bits only when a row is stored.
  int64_t line = 1;
  bool skipSequence = false, sequenceHasRow = false;
  uint32_t openFile = 0;  // the file whose module is open, 0 = none

  bool AddFile(const char* name, size_t length) {
    if (files.size() >= kMaxFileNames || fileBytes + length + 1 > kFileNameBytes) return false;
    files.emplace_back(name, length);
    fileBytes += length + 1;
    return true;
  }
  // Leaves files and openFile alone: the file table serves the whole program, and a module may go
  // on into the next sequence.
  void Reset() {
    file = 1;
    address = 0;
    line = 1;
    skipSequence = false;
    sequenceHasRow = false;
  }

  // Begins the module of the current file; false to stop.
  bool BeginFile() {
    // File numbers start at 1. The register is checked only here, so a bad number does no harm
    // until a row uses it.
    if (file == 0 || file > files.size()) return false;
    if (openFile) EndModule();
    // Cleared before BeginModule can fail; otherwise ReadDwarf2Lines would end the same module a
    // second time.
    openFile = 0;
    std::string name = files[file - 1];
    std::string directory;
    if (KeepSourceDirectories()) {
      if (IsAbsolute(name)) {
        size_t cut = name.find_last_of("/\\");
        directory = name.substr(0, cut + 1);
        name = name.substr(cut + 1);
      } else {
        // A relative name takes the directory of the unit whose stmt_list equals this program's
        // offset; without a match, null is passed.
        for (const auto& [stmtList, dir] : Dwarf.CompDirs)
          if (stmtList == offset) directory = dir;
      }
    }
    if (BeginModule(name.c_str(), directory.empty() ? nullptr : directory.c_str()) != 0) return false;
    openFile = file;
    LoadHooks.SetCodeViewSource();
    return true;
  }

  bool Row() {
    if (skipSequence) return true;
    sequenceHasRow = true;
    if (file != openFile && !BeginFile()) return false;
    if (line == 0) return true;
    return AddLineEntry(static_cast<uint32_t>(line), address) == 0;
  }
};

// One program; false ends the line reading.
bool ReadProgram(ByteCursor& c, LineProgram& p) {
  const bool gcc = engine::Eng.ObjectKind == kObjectGcc;
  while (c.Left()) {
    const uint8_t op = c.U8();
    if (op >= kOpcodeBase) {
      p.address += p.opcodeAddressStep[op];
      p.line += p.opcodeLineStep[op];
      if (!p.Row()) return false;
      continue;
    }
    switch (op) {
      case 0: {
        const uint32_t length = c.Uleb();
        if (c.bad || length == 0 || length > c.Left()) return false;
        // The length covers the sub-opcode and its operands. Jumping to next at the end passes
        // over unknown sub-opcodes and operands left unread.
        const uint8_t* next = c.p + length;
        const uint8_t sub = c.U8();
        if (sub == kLneEndSequence) {
          // The end address makes no row.
          p.Reset();
        } else if (sub == kLneSetAddress) {
          // One byte of sub-opcode and four of address.
          if (length < 5) return false;
          p.address = c.U32();
          // In GCC objects a sequence set to address 0 before its first row is dropped. Only Reset
          // clears the flag, so a later address in the same sequence does not bring its rows back.
          if (gcc && p.address == 0 && !p.sequenceHasRow) p.skipSequence = true;
        } else if (sub == kLneDefineFile) {
          ByteCursor d(c.p, next);
          size_t nameLength = 0;
          const char* name = d.String(&nameLength);
          if (!name || !p.AddFile(name, nameLength)) return false;
        }
        c.p = next;
        break;
      }
      case kLnsCopy:
        if (!p.Row()) return false;
        break;
      case kLnsAdvancePc: p.address += c.Uleb() * p.minInstruction; break;
      case kLnsAdvanceLine: p.line += c.Sleb(); break;
      case kLnsSetFile: p.file = c.Uleb(); break;
      case kLnsSetColumn: c.Uleb(); break;
      case kLnsNegateStmt: case kLnsSetBasicBlock: break;
      // Takes the address step of opcode 255 without its line step or row: with a line range of 14
      // and a minimum instruction of 1, 245 / 14 = 17.
      case kLnsConstAddPc: p.address += (255u - kOpcodeBase) / p.lineRange * p.minInstruction; break;
      // The operand is added as it stands, without scaling by minInstruction.
      case kLnsFixedAdvancePc: p.address += c.U16(); break;
      default: return false;
    }
    if (c.bad) return false;
  }
  return true;
}

}  // namespace

void ReadDwarf2Lines() {
  const SectionBytes& section = Dwarf.Line;
  const uint8_t* begin = section.data();
  const uint8_t* end = begin + section.size();
  const uint8_t* at = begin;
  while (end - at >= 4) {
    const uint32_t unitLength = GetU32(at);
    // The loop condition leaves at least 4 bytes, so the subtraction cannot wrap.
    if (unitLength > static_cast<size_t>(end - at) - 4) return;
    const uint8_t* programEnd = at + 4 + unitLength;
    ByteCursor h(at + 4, programEnd);
    LineProgram p;
    p.offset = static_cast<uint32_t>(at - begin);
    h.U16();  // version
    const uint32_t headerLength = h.U32();
    if (h.bad || headerLength > h.Left()) return;
    const uint8_t* headerEnd = h.p + headerLength;
    // Narrows the cursor to the header, so that the directory and file lists cannot run on into
    // the opcodes.
    h.end = headerEnd;
    p.minInstruction = h.U8();
    h.U8();  // default_is_stmt
    p.lineBase = static_cast<int8_t>(h.U8());
    p.lineRange = h.U8();
    const uint8_t opcodeBase = h.U8();
    if (h.bad || opcodeBase != kOpcodeBase || p.lineRange == 0) return;
    for (uint32_t op = kOpcodeBase; op < 256; ++op) {
      const uint32_t adjusted = op - kOpcodeBase;
      // With line base -5, line range 14 and minimum instruction 1, opcode 60 gives 50: the
      // address moves by 50 / 14 = 3 and the line by -5 + 50 % 14 = 3.
      p.opcodeAddressStep[op] = adjusted / p.lineRange * p.minInstruction;
      p.opcodeLineStep[op] = p.lineBase + static_cast<int>(adjusted % p.lineRange);
    }
    // Passes over the operand counts of opcodes 1 to 9; ReadProgram has these operands built in.
    h.Skip(kOpcodeBase - 1);
    while (!h.bad && h.Left() && *h.p != 0) h.String();  // include directories
    h.U8();
    while (!h.bad && h.Left() && *h.p != 0) {
      size_t length = 0;
      const char* name = h.String(&length);
      // Directory index, time and size are read only to reach the next name.
      h.Uleb();
      h.Uleb();
      h.Uleb();
      if (!name || h.bad || !p.AddFile(name, length)) return;
    }
    if (h.bad) return;
    // Starts where the header length says, whatever the file list left unread.
    ByteCursor c(headerEnd, programEnd);
    const bool ok = ReadProgram(c, p);
    // Done before the result is tested, so a program that fails midway still has its module ended.
    if (p.openFile) EndModule();
    if (!ok) return;
    at = programEnd;
  }
}

}  // namespace program
