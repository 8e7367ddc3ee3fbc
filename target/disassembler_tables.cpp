/*
 * Holds the constant data that turns V830 halfwords into mnemonics and operand layouts, plus a
 * lookup that reads register aliases back from text. An opcode row is chosen by its masked first
 * halfword, and a positive ext then adds a test of the second halfword. Rows point to each other
 * by position: ext picks a row of ExtOpcodeTable, format a string of OperandFormat and handler an
 * entry of OperandHandlerTable. Moving or inserting a row in one of those tables therefore means
 * renumbering the opcode rows that refer to it.
 */
#include "target/disassembler_tables.h"

#include <cctype>

namespace {

// Operand format indices.
enum : uint16_t {
  F_NONE, F_S, F_U, F_IR, F_RR, F_SR, F_RB, F_BR, F_SRR, F_SIRR, F_RSIR, F_IRIR, F_RRR,
  F_SIRC, F_CSIR, F_RRC, F_CR, F_SIR, F_CCC, F_SCC, F_CC,
};

// The first halfword alone decides such a row, and HalfwordsForExtIndex gives it length 1. It has
// to be 0, the one value that function treats as a 16-bit instruction.
constexpr int16_t X16 = kExt16Bit;
// The instruction takes two halfwords, but the second is not tested: 0xA000 as first halfword is
// MOVEA whatever follows. Being negative keeps the value apart from the row numbers of
// ExtOpcodeTable.
constexpr int16_t X32 = kExt32Bit;
// Has the same length and the same lack of a second test as X32, but lets code that looks at
// ExtIndex tell the 26-bit jumps from the other 32-bit forms.
constexpr int16_t XJ = kExtJump26;

}  // namespace

// The first entry that matches wins, so the order matters: synonyms print as the first
// spelling, and BRKPNT only takes the 0x6Cxx halfwords that no vector entry took.
const OpcodeEntry OpcodeTable[kOpcodeCount + 1] = {
    // Format I: register, register.
    {"MOV", 0x0000, 0xFC00, 2, F_RR, X16, 0},
    {"ADD", 0x0400, 0xFC00, 2, F_RR, X16, 0},
    {"SUB", 0x0800, 0xFC00, 2, F_RR, X16, 0},
    {"CMP", 0x0C00, 0xFC00, 2, F_RR, X16, 0},
    {"SHL", 0x1000, 0xFC00, 2, F_RR, X16, 0},
    {"SHR", 0x1400, 0xFC00, 2, F_RR, X16, 0},
    {"JMP", 0x1800, 0xFC00, 3, F_IR, X16, 0},
    {"SAR", 0x1C00, 0xFC00, 2, F_RR, X16, 0},
    {"MUL", 0x2000, 0xFC00, 2, F_RR, X16, 0},
    {"DIV", 0x2400, 0xFC00, 2, F_RR, X16, 0},
    {"MULU", 0x2800, 0xFC00, 2, F_RR, X16, 0},
    {"DIVU", 0x2C00, 0xFC00, 2, F_RR, X16, 0},
    {"OR", 0x3000, 0xFC00, 2, F_RR, X16, 0},
    {"AND", 0x3400, 0xFC00, 2, F_RR, X16, 0},
    {"XOR", 0x3800, 0xFC00, 2, F_RR, X16, 0},
    {"NOT", 0x3C00, 0xFC00, 2, F_RR, X16, 0},
    // Format II: 5-bit immediate, register.
    {"MOV", 0x4000, 0xFC00, 4, F_SR, X16, 0},
    {"ADD", 0x4400, 0xFC00, 4, F_SR, X16, 0},
    {"SETF", 0x4800, 0xFC00, 14, F_SR, X16, 0},
    {"CMP", 0x4C00, 0xFC00, 4, F_SR, X16, 0},
    {"SHL", 0x5000, 0xFC00, 14, F_SR, X16, 0},
    {"SHR", 0x5400, 0xFC00, 14, F_SR, X16, 0},
    {"SAR", 0x5C00, 0xFC00, 14, F_SR, X16, 0},
    {"TRAP", 0x6000, 0xFC00, 5, F_S, X16, 0},
    {"RETI", 0x6400, 0xFC01, 1, F_NONE, X16, 0},
    {"HALT", 0x6800, 0xFC01, 1, F_NONE, X16, 0},
    {"LDSR", 0x7000, 0xFC00, 6, F_RB, X16, 0},
    {"STSR", 0x7400, 0xFC00, 7, F_BR, X16, 0},
    // Bit strings.
    {"SCH0BSU", 0x7C00, 0xFC1F, 25, F_NONE, X16, 0},
    {"SCH0BSD", 0x7C01, 0xFC1F, 25, F_NONE, X16, 0},
    {"SCH1BSU", 0x7C02, 0xFC1F, 25, F_NONE, X16, 0},
    {"SCH1BSD", 0x7C03, 0xFC1F, 25, F_NONE, X16, 0},
    {"ORBSU", 0x7C08, 0xFC1F, 25, F_NONE, X16, 0},
    {"ANDBSU", 0x7C09, 0xFC1F, 25, F_NONE, X16, 0},
    {"XORBSU", 0x7C0A, 0xFC1F, 25, F_NONE, X16, 0},
    {"MOVBSU", 0x7C0B, 0xFC1F, 25, F_NONE, X16, 0},
    {"ORNBSU", 0x7C0C, 0xFC1F, 25, F_NONE, X16, 0},
    {"ANDNBSU", 0x7C0D, 0xFC1F, 25, F_NONE, X16, 0},
    {"XORNBSU", 0x7C0E, 0xFC1F, 25, F_NONE, X16, 0},
    {"NOTBSU", 0x7C0F, 0xFC1F, 25, F_NONE, X16, 0},
    // Format III: conditional branches (bit 0 is the A prefix, outside the mask).
    {"BV", 0x8000, 0xFE00, 8, F_S, X16, 0},
    {"BC", 0x8200, 0xFE00, 8, F_S, X16, 0},
    {"BL", 0x8200, 0xFE00, 8, F_S, X16, 0},
    {"BZ", 0x8400, 0xFE00, 8, F_S, X16, 0},
    {"BE", 0x8400, 0xFE00, 8, F_S, X16, 0},
    {"BNH", 0x8600, 0xFE00, 8, F_S, X16, 0},
    {"BN", 0x8800, 0xFE00, 8, F_S, X16, 0},
    {"BR", 0x8A00, 0xFE00, 8, F_S, X16, 0},
    {"BLT", 0x8C00, 0xFE00, 8, F_S, X16, 0},
    {"BLE", 0x8E00, 0xFE00, 8, F_S, X16, 0},
    {"BNV", 0x9000, 0xFE00, 8, F_S, X16, 0},
    {"BNC", 0x9200, 0xFE00, 8, F_S, X16, 0},
    {"BNL", 0x9200, 0xFE00, 8, F_S, X16, 0},
    {"BNZ", 0x9400, 0xFE00, 8, F_S, X16, 0},
    {"BNE", 0x9400, 0xFE00, 8, F_S, X16, 0},
    {"BH", 0x9600, 0xFE00, 8, F_S, X16, 0},
    {"BP", 0x9800, 0xFE00, 8, F_S, X16, 0},
    {"NOP", 0x9A00, 0xFE00, 1, F_NONE, X16, 0},
    {"BGE", 0x9C00, 0xFE00, 8, F_S, X16, 0},
    {"BGT", 0x9E00, 0xFE00, 8, F_S, X16, 0},
    // Format V: 16-bit immediate, register, register.
    {"MOVEA", 0xA000, 0xFC00, 9, F_SRR, X32, 0},
    {"ADDI", 0xA400, 0xFC00, 9, F_SRR, X32, 0},
    {"ORI", 0xB000, 0xFC00, 9, F_SRR, X32, 0},
    {"ANDI", 0xB400, 0xFC00, 9, F_SRR, X32, 0},
    {"XORI", 0xB800, 0xFC00, 9, F_SRR, X32, 0},
    {"MOVHI", 0xBC00, 0xFC00, 9, F_SRR, X32, 0},
    // Format IV: 26-bit jumps.
    {"JR", 0xA800, 0xFC00, 10, F_S, XJ, 0},
    {"JAL", 0xAC00, 0xFC00, 10, F_S, XJ, 0},
    // Format VI: loads, stores, ports.
    {"LD.B", 0xC000, 0xFC00, 11, F_SIRR, X32, 0},
    {"LD.H", 0xC400, 0xFC00, 11, F_SIRR, X32, 0},
    {"LD.W", 0xCC00, 0xFC00, 11, F_SIRR, X32, 0},
    {"ST.B", 0xD000, 0xFC00, 12, F_RSIR, X32, 0},
    {"ST.H", 0xD400, 0xFC00, 12, F_RSIR, X32, 0},
    {"ST.W", 0xDC00, 0xFC00, 12, F_RSIR, X32, 0},
    {"IN.B", 0xE000, 0xFC00, 11, F_SIRR, X32, 0},
    {"IN.H", 0xE400, 0xFC00, 11, F_SIRR, X32, 0},
    {"CAXI", 0xE800, 0xFC00, 11, F_SIRR, X32, 0},
    {"IN.W", 0xEC00, 0xFC00, 11, F_SIRR, X32, 0},
    {"OUT.B", 0xF000, 0xFC00, 12, F_RSIR, X32, 0},
    {"OUT.H", 0xF400, 0xFC00, 12, F_RSIR, X32, 0},
    // Format VII: floating point.
    {"CMPF.S", 0xF800, 0xFC00, 2, F_RR, 1, 0},
    {"CVT.WS", 0xF800, 0xFC00, 2, F_RR, 2, 0},
    {"CVT.SW", 0xF800, 0xFC00, 2, F_RR, 3, 0},
    {"ADDF.S", 0xF800, 0xFC00, 2, F_RR, 4, 0},
    {"SUBF.S", 0xF800, 0xFC00, 2, F_RR, 5, 0},
    {"MULF.S", 0xF800, 0xFC00, 2, F_RR, 6, 0},
    {"DIVF.S", 0xF800, 0xFC00, 2, F_RR, 7, 0},
    {"TRNC.SW", 0xF800, 0xFC00, 2, F_RR, 8, 0},
    {"OUT.W", 0xFC00, 0xFC00, 12, F_RSIR, X32, 0},
    // V830 system instructions.
    {"BRKRET", 0x6401, 0xFC01, 1, F_NONE, X16, 0},
    {"DI", 0x7800, 0xFC00, 1, F_NONE, X16, 0},
    {"EI", 0x5800, 0xFC00, 1, F_NONE, X16, 0},
    {"STBY", 0x6801, 0xFC01, 1, F_NONE, X16, 0},
    // Block transfers to and from the internal RAMs.
    {"BDLD", 0xF800, 0xFC00, 2, F_IRIR, 9, 0},
    {"BDST", 0xF800, 0xFC00, 6, F_IRIR, 10, 0},
    {"BILD", 0xF800, 0xFC00, 2, F_IRIR, 11, 0},
    {"BIST", 0xF800, 0xFC00, 6, F_IRIR, 12, 0},
    // Three-register forms.
    {"MAC3", 0xF800, 0xFC00, 15, F_RRR, 13, 0},
    {"MACT3", 0xF800, 0xFC00, 15, F_RRR, 14, 0},
    {"MAX3", 0xF800, 0xFC00, 15, F_RRR, 15, 0},
    {"MIN3", 0xF800, 0xFC00, 15, F_RRR, 16, 0},
    {"MUL3", 0xF800, 0xFC00, 15, F_RRR, 17, 0},
    {"MULT3", 0xF800, 0xFC00, 15, F_RRR, 18, 0},
    {"SATADD3", 0xF800, 0xFC00, 15, F_RRR, 19, 0},
    {"SATSUB3", 0xF800, 0xFC00, 15, F_RRR, 20, 0},
    {"SHLD3", 0xF800, 0xFC00, 15, F_RRR, 21, 0},
    {"SHRD3", 0xF800, 0xFC00, 15, F_RRR, 22, 0},
    {"MACI", 0xD800, 0xFC00, 9, F_SRR, X32, 0},
    {"MULI", 0xC800, 0xFC00, 9, F_SRR, X32, 0},
    // Coprocessor transfers.
    {"LDCP.W", 0xF800, 0xFC00, 16, F_SIRC, 23, 0},
    {"LDCP.D", 0xF800, 0xFC00, 16, F_SIRC, 24, 0},
    {"STCP.W", 0xF800, 0xFC00, 17, F_CSIR, 25, 0},
    {"STCP.D", 0xF800, 0xFC00, 17, F_CSIR, 26, 0},
    {"MTCP.D", 0xF800, 0xFC00, 21, F_RRC, 27, 0},
    {"MFCPH.W", 0xF800, 0xFC00, 22, F_CR, 28, 0},
    {"MFCPL.W", 0xF800, 0xFC00, 22, F_CR, 29, 0},
    // Vector and scalar coprocessor operations.
    {"VSATADD.B", 0x6C00, 0xFC00, 18, F_CCC, 30, 0},
    {"VSATSUB.B", 0x6C00, 0xFC00, 18, F_CCC, 31, 0},
    {"VADD.H", 0x6C00, 0xFC00, 18, F_CCC, 32, 0},
    {"VSATADD.H", 0x6C00, 0xFC00, 18, F_CCC, 33, 0},
    {"VSUB.H", 0x6C00, 0xFC00, 18, F_CCC, 34, 0},
    {"VSATSUB.H", 0x6C00, 0xFC00, 18, F_CCC, 35, 0},
    {"VMUL.H", 0x6C00, 0xFC00, 18, F_CCC, 36, 0},
    {"VMULT.H", 0x6C00, 0xFC00, 18, F_CCC, 37, 0},
    {"VMAC.H", 0x6C00, 0xFC00, 18, F_CCC, 38, 0},
    {"VMACR.H", 0x6C00, 0xFC00, 18, F_CCC, 39, 0},
    {"VMIN.H", 0x6C00, 0xFC00, 18, F_CCC, 40, 0},
    {"VMAX.H", 0x6C00, 0xFC00, 18, F_CCC, 41, 0},
    {"VSHL.H", 0x6C00, 0xFC00, 19, F_SCC, 42, 0},
    {"VSHR.H", 0x6C00, 0xFC00, 19, F_SCC, 43, 0},
    {"VSAR.H", 0x6C00, 0xFC00, 19, F_SCC, 44, 0},
    {"VADD.W", 0x6C00, 0xFC00, 18, F_CCC, 45, 0},
    {"VSUB.W", 0x6C00, 0xFC00, 18, F_CCC, 46, 0},
    {"VSHL.W", 0x6C00, 0xFC00, 19, F_SCC, 47, 0},
    {"VSHR.W", 0x6C00, 0xFC00, 19, F_SCC, 48, 0},
    {"VSAR.W", 0x6C00, 0xFC00, 19, F_SCC, 49, 0},
    {"VSHL.D", 0x6C00, 0xFC00, 19, F_SCC, 50, 0},
    {"VSHR.D", 0x6C00, 0xFC00, 19, F_SCC, 51, 0},
    {"XVMACH.HW", 0x6C00, 0xFC00, 18, F_CCC, 52, 0},
    {"XVMACL.HW", 0x6C00, 0xFC00, 18, F_CCC, 53, 0},
    {"VPAD.BH", 0x6C00, 0xFC00, 18, F_CCC, 54, 0},
    {{'V', 'S', 'F', 'T', 'A', 'D', 'D', '.', 'H', 'W'}, 0x6C00, 0xFC00, 2, F_CC, 55, 0},
    {"VSFTADD.W", 0x6C00, 0xFC00, 2, F_CC, 56, 0},
    {"SADD.H", 0x6C00, 0xFC00, 18, F_CCC, 57, 0},
    {"SSUB.H", 0x6C00, 0xFC00, 18, F_CCC, 58, 0},
    {"SMUL.H", 0x6C00, 0xFC00, 18, F_CCC, 59, 0},
    {"SMULT.H", 0x6C00, 0xFC00, 18, F_CCC, 60, 0},
    {"SMAC.H", 0x6C00, 0xFC00, 18, F_CCC, 61, 0},
    {"SMACR.H", 0x6C00, 0xFC00, 18, F_CCC, 62, 0},
    {"SMACIR.H", 0x7C00, 0xFC00, 23, F_SCC, X32, 0},
    {"SMIN.H", 0x6C00, 0xFC00, 18, F_CCC, 63, 0},
    {"SMAX.H", 0x6C00, 0xFC00, 18, F_CCC, 64, 0},
    {"MOVCP.D", 0x6C00, 0xFC00, 2, F_CC, 65, 0},
    {"NOTCP.D", 0x6C00, 0xFC00, 2, F_CC, 66, 0},
    {"ORCP.D", 0x6C00, 0xFC00, 18, F_CCC, 67, 0},
    {"ANDCP.D", 0x6C00, 0xFC00, 18, F_CCC, 68, 0},
    {"XORCP.D", 0x6C00, 0xFC00, 18, F_CCC, 69, 0},
    {"CVTPK.HB", 0x6C00, 0xFC00, 18, F_CCC, 70, 0},
    {"CVTPK.WH", 0x6C00, 0xFC00, 18, F_CCC, 71, 0},
    {"ITLVH.W", 0x6C00, 0xFC00, 18, F_CCC, 72, 0},
    {"ITLVH.H", 0x6C00, 0xFC00, 18, F_CCC, 73, 0},
    {"ITLVH.B", 0x6C00, 0xFC00, 18, F_CCC, 74, 0},
    {"ITLVL.W", 0x6C00, 0xFC00, 18, F_CCC, 75, 0},
    {"ITLVL.H", 0x6C00, 0xFC00, 18, F_CCC, 76, 0},
    {"ITLVL.B", 0x6C00, 0xFC00, 18, F_CCC, 77, 0},
    // Cache line operations.
    {"ICINV", 0xF800, 0xFC00, 20, F_SIR, 78, 0},
    {"DCINV", 0xF800, 0xFC00, 20, F_SIR, 79, 0},
    {"DCWB", 0xF800, 0xFC00, 20, F_SIR, 80, 0},
    // The break instruction takes what is left of the 0x6C00 group.
    {"BRKPNT", 0x6C00, 0xFC00, 24, F_NONE, X16, 0},
    {"", 0, 0, 0, 0, 0, 0},
};

// Indexed by the ext of an opcode row, so a row's position is its key. Row 0 only fills the place
// of ext 0, which means a 16-bit instruction. Rows 30 to 77 serve the 0x6C00 group and the other
// used rows the 0xF800 group. For example, 0xF800 followed by 0x0C00 fails row 1 (wants 0x0000)
// and row 2 (wants 0x0800) but fits row 3, which makes it CVT.SW. Bits outside the mask, the low
// ten or low six, have no part in the match.
const ExtOpcodeEntry ExtOpcodeTable[kExtOpcodeCount] = {
    {0, 0},
    // 1-8: floating point (sub-opcode in bits 15-10).
    {0x0000, 0xFC00}, {0x0800, 0xFC00}, {0x0C00, 0xFC00}, {0x1000, 0xFC00},
    {0x1400, 0xFC00}, {0x1800, 0xFC00}, {0x1C00, 0xFC00}, {0x2C00, 0xFC00},
    // 9-12: BDLD BDST BILD BIST.
    {0x8400, 0xFC00}, {0x8C00, 0xFC00}, {0x8000, 0xFC00}, {0x8800, 0xFC00},
    // 13-22: MAC3 MACT3 MAX3 MIN3 MUL3 MULT3 SATADD3 SATSUB3 SHLD3 SHRD3.
    {0x7400, 0xFC00}, {0x7000, 0xFC00}, {0x4C00, 0xFC00}, {0x4800, 0xFC00}, {0x7C00, 0xFC00},
    {0x7800, 0xFC00}, {0x4000, 0xFC00}, {0x4400, 0xFC00}, {0x6000, 0xFC00}, {0x6400, 0xFC00},
    // 23-29: LDCP.W LDCP.D STCP.W STCP.D MTCP.D MFCPH.W MFCPL.W.
    {0xC000, 0xFC00}, {0xC400, 0xFC00}, {0xC800, 0xFC00}, {0xCC00, 0xFC00},
    {0xD000, 0xFC00}, {0xD400, 0xFC00}, {0xD800, 0xFC00},
    // 30-61: vector operations 0x6800-0x6FC0 (sub-opcode in bits 15-6).
    {0x6800, 0xFFC0}, {0x6840, 0xFFC0}, {0x6880, 0xFFC0}, {0x68C0, 0xFFC0},
    {0x6900, 0xFFC0}, {0x6940, 0xFFC0}, {0x6980, 0xFFC0}, {0x69C0, 0xFFC0},
    {0x6A00, 0xFFC0}, {0x6A40, 0xFFC0}, {0x6A80, 0xFFC0}, {0x6AC0, 0xFFC0},
    {0x6B00, 0xFFC0}, {0x6B40, 0xFFC0}, {0x6B80, 0xFFC0}, {0x6BC0, 0xFFC0},
    {0x6C00, 0xFFC0}, {0x6C40, 0xFFC0}, {0x6C80, 0xFFC0}, {0x6CC0, 0xFFC0},
    {0x6D00, 0xFFC0}, {0x6D40, 0xFFC0}, {0x6D80, 0xFFC0}, {0x6DC0, 0xFFC0},
    {0x6E00, 0xFFC0}, {0x6E40, 0xFFC0}, {0x6E80, 0xFFC0}, {0x6EC0, 0xFFC0},
    {0x6F00, 0xFFC0}, {0x6F40, 0xFFC0}, {0x6F80, 0xFFC0}, {0x6FC0, 0xFFC0},
    // 62-77: vector and scalar operations 0x7C00-0x7FC0.
    {0x7C00, 0xFFC0}, {0x7C40, 0xFFC0}, {0x7C80, 0xFFC0}, {0x7CC0, 0xFFC0},
    {0x7D00, 0xFFC0}, {0x7D40, 0xFFC0}, {0x7D80, 0xFFC0}, {0x7DC0, 0xFFC0},
    {0x7E00, 0xFFC0}, {0x7E40, 0xFFC0}, {0x7E80, 0xFFC0}, {0x7EC0, 0xFFC0},
    {0x7F00, 0xFFC0}, {0x7F40, 0xFFC0}, {0x7F80, 0xFFC0}, {0x7FC0, 0xFFC0},
    // 78-80: ICINV DCINV DCWB.
    {0xE000, 0xFC00}, {0xE400, 0xFC00}, {0xE800, 0xFC00},
};

// FormatOperands walks a string from left to right, and each letter uses up the next value of
// Operands, so the letters must follow the order in which the operand handler stores its values.
// There are at most three letters, to fit the three operands. The longest string, "[R],[R]", has
// seven characters and stays within kOperandFormatCodesMax; characters past that limit would not
// be printed.
const char* const OperandFormat[kOperandFormatCount] = {
    "",       "S",      "U",      "[R]",   "R,R",   "S,R",   "R,B",   "B,R",
    "S,R,R",  "S[R],R", "R,S[R]", "[R],[R]", "R,R,R", "S[R],C", "C,S[R]", "R,R,C",
    "C,R",    "S[R]",   "C,C,C",  "S,C,C", "C,C",   "",
};

// Indexed by the five-bit register number, so PSW is 5 and HCCW is 31. A number without a name
// needs an empty string here, not null, because the formatter reads the first character to choose
// between the name and "sr" with the number: 8 prints as "sr8".
const char* const SystemRegisterNames[32] = {
    "EIPC", "EIPSW", "FEPC", "FEPSW", "ECR", "PSW", "PIR", "TKCW",
    "",     "",      "",     "",      "",    "",    "",    "",
    "DPC",  "DPSW",  "ADTRE0", "ADTRE1", "ADTRD0", "ADTRD1", "ADTRD2", "ADTRD3",
    "CHCW", "ADTRE", "DCW", "", "", "", "", "HCCW",
};

// Names must be two lower-case letters, since the lookup lowers its input but not these entries.
// The empty name ends the search, so a new alias goes before it and the array size grows in both
// the declaration and the definition.
const RegisterAlias RegisterAliasTable[6] = {
    {"hp", 2}, {"sp", 3}, {"gp", 4}, {"tp", 5}, {"lp", 31}, {"", 0},
};

namespace {

// Takes an unsigned char because std::isalnum is undefined for negative values other than EOF,
// which a plain char above 0x7F can become. The terminating NUL is not a symbol character, so an
// alias may end the text.
bool IsSymbolChar(unsigned char c) { return std::isalnum(c) || c == '_' || c == '\''; }

}  // namespace

// Reads no more than three characters and ignores the rest, so an alias can be picked out of a
// longer operand: "SP]" gives 3, while "spx" and "sp_" give -1. The text must not be null.
int LookupRegisterAlias(const char* text) {
  // The order of the tests matters: text[2] is read only once the first two characters are known
  // not to be NUL, so an empty or one-letter string is not read past its end.
  if (!text[0] || !text[1] || IsSymbolChar(static_cast<unsigned char>(text[2]))) return -1;
  // The cast to unsigned char is needed for the same reason as in IsSymbolChar: std::tolower is
  // undefined for most negative arguments.
  char a = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  char b = static_cast<char>(std::tolower(static_cast<unsigned char>(text[1])));
  for (const RegisterAlias* e = RegisterAliasTable; e->name[0]; ++e) {
    if (e->name[0] == a && e->name[1] == b) return e->number;
  }
  // Register numbers start at 0, so a caller has to compare with -1 and not test the result for
  // zero.
  return -1;
}
