#pragma once
// Source files: where they are found (the load directory, the name as compiled, the
// directories of OVSRC or -SD), how their lines are read (one buffered reader, sped up by
// each module's index of the file offset of every 20th line), and the ring of recently
// shown lines the code view redraws from.
#include <cstddef>
#include <cstdint>
#include <string>

namespace program {

constexpr size_t kSourcePathSize = 520;       // a directory, a separator and a name
constexpr size_t kWorkDirectorySize = 256;
constexpr uint32_t kSourceBufferBytes = 4096;
constexpr uint32_t kSourceLineMax = 1023;     // characters of a delivered line
constexpr uint32_t kLinesPerOffset = 20;      // one index word per 20 lines
constexpr int kOpenFileRecords = 8;
constexpr uint32_t kLastLineUnknown = 0x7FFF;
constexpr uint8_t kEndOfFileByte = 0x1A;

// Where ShowSourceLines sends a line.
enum class SourceOutput : uint16_t {
  Listing,     // "FILE:0012:" and the line (console, or a source row of the disassembly)
  SourceView,  // the code view's source mode: "0012 " and the line, kept in the line ring
  Text,        // the line text only, into SourceFiles.LineText
  Silent,      // position the reader only
};

// A file found (or known missing) by an earlier search.
struct OpenFileRecord {
  char Name[kSourcePathSize];  // the name asked for; "" = free record
  char Path[kSourcePathSize];  // where it was found
  uint32_t UseCount;
  uint32_t NotFound;
};

struct SourceFileWords {
  char WorkDirectory[kWorkDirectorySize] = {};
  char LoadDirectory[kWorkDirectorySize] = {};  // directory of the loaded program, tried first

  // The source path list and the position of the next directory in it.
  std::string SourcePath;
  size_t SourcePathPos = 0;

  // The reader: one open file (0 = none) and its buffer.
  intptr_t ReaderFile = 0;
  uint8_t ReaderBuffer[kSourceBufferBytes] = {};
  uint32_t ReaderFill = 0, ReaderPos = 0;
  long ReaderBase = 0;   // file offset of the buffer's first byte
  uint8_t ReaderEnd = 0;

  // The file being shown.
  char CurrentFile[kSourcePathSize] = {};
  uint32_t NextLine = 0;                 // the line the reader delivers next (0-based)
  uint32_t LineBound = 0;                // lines covered by the module's offset index
  uint32_t LastLine = kLastLineUnknown;  // number of lines, once the end has been seen
  uint8_t FileMissing = 0;
  uint32_t IndexHandle = 0;              // the module's offset index (reserved text)
  uint32_t IndexWords = 0;

  OpenFileRecord OpenFiles[kOpenFileRecords] = {};
  uint16_t Rotor = 0;

  SourceOutput Output = SourceOutput::Listing;
  uint16_t Highlight = 0;  // mark the line with 0xFF ... 0xFE, and "[EOF]" after the last one
  char LineText[kSourceLineMax + 1] = {};  // the line of the last delivery
  uint16_t LineLength = 0;
};
extern SourceFileWords SourceFiles;

// ---- Paths -------------------------------------------------------------------------------

// The value of an environment variable (name compared ignoring case, leading control
// characters and blanks skipped); for "OVSRC" the -SD list when one was given. Null if unset.
const char* GetEnvValue(const char* name);
// The source path list becomes a copy of the variable's value (empty when unset).
void SetSourcePathFromEnv(const char* name);
// Writes the next directory of the list, with a separator appended, into buffer (at least
// kSourcePathSize bytes); returns the end of what it wrote, or null after the last one.
char* NextSourcePathDir(char* buffer);
// Completes a relative name with the work directory in place; 1 when it did.
int QualifyFileName(char* name, size_t size);
// The work directory becomes the absolute form of the directory.
void SetWorkDirectory(const char* directory);

// Opens a source file by the load directory, the name as given and the source path list;
// remembers where it was found (or that it was not). A handle, or -1.
intptr_t OpenSourceFile(const char* name);

// ---- Lines -------------------------------------------------------------------------------

// Delivers line n (0-based) of the file by SourceFiles.Output; 1 when delivered, 0 past the
// end or for a missing file.
int ShowSourceLines(const char* file, uint32_t n);
// Four digits with leading zeros in the attribute, then attribute 7 again; returns the
// number of digits.
int PrintLineNumber(uint32_t number, int attribute);

void ResetSourceReader();
// The next byte of the reader's file; kEndOfFileByte at the end (the file is then closed).
int ReadSourceChar();
// Closes the reader's file.
void CloseSourceFiles();
// Forgets the files found, the file shown and the line ring (the symbol store's reset).
void ClearSourceFiles();

// ---- The line ring -----------------------------------------------------------------------

constexpr int kCachedLineSlots = 155;
struct CachedLine {
  uint16_t length;
  char text[kSourceLineMax];
};
struct SourceLineCacheWords {
  CachedLine Slots[kCachedLineSlots] = {};
  uint32_t First = 0, Last = 0;  // line numbers held
  uint16_t Head = 0, Tail = 0;   // their slots
  bool Empty = true;
  char File[kSourcePathSize] = {};
};
extern SourceLineCacheWords LineCache;

// The ring takes the file and becomes empty, unless it already holds lines of that file.
void ResetSourceCache(const char* file);
void CacheSourceLine(uint32_t line, const char* text, uint32_t length);
// The cached line, or null outside the cached lines.
const CachedLine* CachedSourceLine(uint32_t line);

}  // namespace program
