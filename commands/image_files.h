#pragma once
// Memory image files: RD writes a file's bytes into target memory, WR writes a range of target
// memory into a file. A file is raw binary or Motorola S-records.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/command_line.h"
#include "host/files.h"

namespace program {

constexpr size_t kImageReadBufferSize = 512;
constexpr size_t kImageWriteBufferSize = 4096;
constexpr uint32_t kSRecordLineBytes = 32;
// RD writes the target in blocks of this size and reads the first bytes of each back.
constexpr uint32_t kImageDownloadBlock = 4096;
constexpr uint32_t kImageReadBackBytes = 16;

// Outcomes of the readers and writers.
enum class ImageStatus : uint8_t {
  Ok,
  Cancelled,     // Esc
  FormatError,   // message 38: neither an end record nor a matching count record, a record of type 4
  RecordError,   // message 3: a bad checksum, digit or length
  WriteError,    // message 40: the file could not be written
  TargetError,   // the target could not be read or written (its error is shown)
  PastTop,       // the address message: a range passes FFFFFFFF (ImageFiles.Refused*)
  OutsideMap,    // the map error: a range lies outside the memory map (ImageFiles.Refused*)
  VerifyError,   // a written block did not read back as written (ImageFiles.VerifyAddress)
};

// The data of an S-record file read and checked whole: runs of consecutive target addresses
// (the offset added) in the file's order, their bytes kept one after another in bytes.
struct ImageSpan {
  uint32_t address = 0;
  uint64_t length = 0;
  size_t at = 0;  // where its bytes begin in bytes
};
struct ImageSpans {
  std::vector<ImageSpan> spans;
  std::vector<uint8_t> bytes;
};

struct ImageFileWords {
  intptr_t File = 0;
  // RD.
  uint8_t ReadBuffer[kImageReadBufferSize] = {};
  uint32_t ReadFill = 0, ReadPos = 0;
  uint64_t FilePosition = 0, FileSize = 0;
  uint8_t Checksum = 0;
  uint32_t First = 0, Last = 0;
  // The range that was refused, and the block that did not read back.
  uint32_t RefusedStart = 0;
  uint64_t RefusedLength = 0;
  uint32_t VerifyAddress = 0;
  // WR: the new file, renamed over the old one only when every byte reached it.
  host::ReplacingFile* Output = nullptr;
  uint8_t WriteBuffer[kImageWriteBufferSize] = {};
  uint32_t WriteFill = 0;
  bool WriteFailed = false;
};
extern ImageFileWords ImageFiles;

// Takes the file name at the line's position up to ',' (blanks around it removed) into name
// and completes it with the work directory; true when its extension (in any case) is "S" or
// "MX", the S-record form.
bool ParseImageFileName(engine::CommandLine& line, char* name, size_t size);
// True when four lines in a row of the text begin with 'S' or 's'.
bool LooksLikeSRecords(const uint8_t* bytes, size_t length);
// Address bytes of an S-record type; 0 for the type 4 (and non-digits). Types 5 and 6 are
// count records (the number of data records before them in two or three bytes).
int SRecordAddressBytes(int type);

// RD's readers: the whole file is read and checked (records, the top of the address space,
// the memory map) before the first byte is written.
ImageStatus ReadBinaryImage(uint32_t address, uint32_t* last);
ImageStatus ReadSRecordImage(uint32_t offset, uint32_t* first, uint32_t* last);
// The steps of ReadSRecordImage: the file into spans; the spans against the address space
// and the map; the spans into target memory.
ImageStatus ParseSRecordImage(uint32_t offset, ImageSpans& image, uint32_t* first, uint32_t* last);
ImageStatus CheckImageSpans(const ImageSpans& image);
ImageStatus WriteImageSpans(const ImageSpans& image);
ImageStatus WriteBinaryImage(uint32_t start, uint32_t end);
ImageStatus WriteSRecordImage(uint32_t start, uint32_t end, uint32_t offset);

// Esc pressed since the last look (the front end gets its turn meanwhile).
bool ImageTransferCancelled();

}  // namespace program
