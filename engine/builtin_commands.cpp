// The console's command words, entered at start-up as built-in macros whose body is the
// command token (or, for Q, a text).
#include "engine/interpreter.h"

namespace engine {

// Builds one macro definition by joining adjacent string literals, so both arguments must be
// literals, not variables. The name runs up to the first \r and the body lies between the two: BP
// with \xA1 becomes the bytes {BP, 0x0D, 0xA1, 0x0D, }. A name may hold braces of its own, as
// WHILE{ does, so the braces of an entry need not balance and it is the \r that marks where the
// name ends.
#define VXO_BUILTIN(name, token) "{" name "\r" token "\r}"

// Tokens from 0xA0 up select a handler by their distance from 0xA0: BP's 0xA1 is index 1, BE's
// 0xCD is index 45. A token changed here must therefore change in the handler table too. The
// control words use 0x82 to 0x9F, below that range. Names may share a token, as DB and DW share
// 0xA3, so the token alone does not tell which word was typed. Q has no token: its body is the
// text EXIT %0, which leads to the EXIT entry. Where char is signed the tokens read as negative,
// 0xA1 as -95. New entries go before the closing empty string.
const char* const BuiltinCommandTable[] = {
    // Control words of the macro language.
    VXO_BUILTIN("WHILE{", "\x82"), VXO_BUILTIN("DO{", "\x83"), VXO_BUILTIN("REPEAT{", "\x84"),
    VXO_BUILTIN("IF{", "\x85"), VXO_BUILTIN("}ELSE{", "\x86"), VXO_BUILTIN("}ELSEIF{", "\x87"),
    VXO_BUILTIN("FOR{", "\x88"), VXO_BUILTIN("KILL", "\x89"), VXO_BUILTIN("MLIST", "\x8A"),
    VXO_BUILTIN("BREAK", "\x8B"), VXO_BUILTIN(".", "\x8C"), VXO_BUILTIN("WAIT", "\x8F"),
    VXO_BUILTIN("SALL", "\x92"), VXO_BUILTIN("LALL", "\x93"), VXO_BUILTIN("PRINTF", "\x95"),
    VXO_BUILTIN("PF", "\x95"), VXO_BUILTIN("*", "\x96"), VXO_BUILTIN("LIST", "\x97"),
    VXO_BUILTIN("NLIST", "\x98"), VXO_BUILTIN("BEL", "\x99"), VXO_BUILTIN("HOME", "\x9A"),
    VXO_BUILTIN("LOCATE", "\x9B"), VXO_BUILTIN("CLS", "\x9C"), VXO_BUILTIN(">>", "\x9D"),
    VXO_BUILTIN(">", "\x9E"), VXO_BUILTIN("<", "\x9F"),
    // Engine commands.
    VXO_BUILTIN("OPTION", "\xB4"), VXO_BUILTIN("HELP", "\xB5"), VXO_BUILTIN("PRMPT", "\xA2"),
    VXO_BUILTIN("EXIT", "\xAE"), "{Q\rEXIT %0\r}", VXO_BUILTIN("!", "\xB6"), VXO_BUILTIN("VER", "\xBB"),
    VXO_BUILTIN("PROF", "\xBD"), VXO_BUILTIN("BH", "\xC0"), VXO_BUILTIN("RTM", "\xC1"),
    VXO_BUILTIN("FS", "\xC4"), VXO_BUILTIN("%QNL", "\xC5"), VXO_BUILTIN("RTC", "\xC6"),
    VXO_BUILTIN("N", "\xCC"), VXO_BUILTIN("MEM", "\xD0"), VXO_BUILTIN("TASK", "\xD1"),
    VXO_BUILTIN("TIME", "\xD2"), VXO_BUILTIN("CPR", "\xDD"), VXO_BUILTIN("TRC", "\xE5"),
    VXO_BUILTIN("TRG", "\xE6"), VXO_BUILTIN("ENV", "\xE9"), VXO_BUILTIN("NC", "\xEA"),
    // Board.
    VXO_BUILTIN("RESET", "\xBF"), VXO_BUILTIN("INIT", "\xC3"), VXO_BUILTIN("MAP", "\xE1"),
    // Run control, breakpoints, registers, system calls, trace.
    VXO_BUILTIN("G", "\xA7"), VXO_BUILTIN("T", "\xB1"), VXO_BUILTIN("P", "\xD5"), VXO_BUILTIN("ESC", "\xDF"),
    VXO_BUILTIN("BP", "\xA1"), VXO_BUILTIN("BE", "\xCD"), VXO_BUILTIN("BD", "\xCD"), VXO_BUILTIN("BS", "\xCD"),
    VXO_BUILTIN("BL", "\xCD"), VXO_BUILTIN("BC", "\xCD"), VXO_BUILTIN("R", "\xB3"), VXO_BUILTIN("NDP", "\xC7"),
    VXO_BUILTIN("STAT", "\xD8"), VXO_BUILTIN("SYSC", "\xE7"), VXO_BUILTIN("TD", "\xC2"),
    VXO_BUILTIN("TS", "\xDB"), VXO_BUILTIN("TG", "\xDC"),
    // Memory and ports.
    VXO_BUILTIN("D", "\xA3"), VXO_BUILTIN("DB", "\xA3"), VXO_BUILTIN("DW", "\xA3"), VXO_BUILTIN("DL", "\xA3"),
    VXO_BUILTIN("DS", "\xA3"), VXO_BUILTIN("DD", "\xA3"), VXO_BUILTIN("DT", "\xA3"),
    VXO_BUILTIN("S", "\xA5"), VXO_BUILTIN("SB", "\xA5"), VXO_BUILTIN("SW", "\xA5"), VXO_BUILTIN("SL", "\xA5"),
    VXO_BUILTIN("F", "\xA6"), VXO_BUILTIN("FB", "\xA6"), VXO_BUILTIN("FW", "\xA6"), VXO_BUILTIN("FL", "\xA6"),
    VXO_BUILTIN("H", "\xA8"), VXO_BUILTIN("M", "\xAB"),
    VXO_BUILTIN("PI", "\xAC"), VXO_BUILTIN("PIB", "\xAC"), VXO_BUILTIN("PIW", "\xAC"),
    VXO_BUILTIN("PO", "\xAD"), VXO_BUILTIN("POB", "\xAD"), VXO_BUILTIN("POW", "\xAD"),
    VXO_BUILTIN("E", "\xB0"), VXO_BUILTIN("EB", "\xB0"), VXO_BUILTIN("EW", "\xB0"), VXO_BUILTIN("EL", "\xB0"),
    VXO_BUILTIN("ES", "\xB0"), VXO_BUILTIN("ED", "\xB0"), VXO_BUILTIN("ET", "\xB0"), VXO_BUILTIN("C", "\xB2"),
    // Listings, assembler, back-trace.
    VXO_BUILTIN("U", "\xAA"), VXO_BUILTIN("UPUSH", "\xC8"), VXO_BUILTIN("UPOP", "\xC9"),
    VXO_BUILTIN("UEND", "\xCA"), VXO_BUILTIN("V", "\xD3"), VXO_BUILTIN("A", "\xA0"), VXO_BUILTIN("K", "\xA9"),
    // Program model.
    VXO_BUILTIN("X", "\xA4"), VXO_BUILTIN("L", "\xAF"), VXO_BUILTIN("LS", "\xAF"), VXO_BUILTIN("LA", "\xAF"),
    VXO_BUILTIN("WR", "\xCE"), VXO_BUILTIN("RD", "\xCF"), VXO_BUILTIN("DEF", "\xCB"),
    VXO_BUILTIN("#DEFINE", "\xCB"), VXO_BUILTIN("?", "\xB9"), VXO_BUILTIN("VAL", "\xB9"),
    VXO_BUILTIN("INS", "\xBA"), VXO_BUILTIN("W", "\xD6"), VXO_BUILTIN("Y", "\xD7"),
    "",
};

#undef VXO_BUILTIN

}  // namespace engine
