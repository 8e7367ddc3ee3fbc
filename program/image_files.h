#pragma once
// Memory image files: RD writes a file's bytes into target memory, WR writes a range of target
// memory into a file. A file is raw binary or Motorola S-records.
#include <cstddef>
#include <cstdint>

namespace program {

constexpr size_t kImageReadBufferSize = 512;
constexpr size_t kImageWriteBufferSize = 4096;
constexpr uint32_t kSRecordLineBytes = 32;

// Outcomes of the readers and writers.
enum class ImageStatus : uint8_t {
  Ok,
  Cancelled,     // Esc
  FormatError,   // message 38: no end record, a record of type 4 or 6
  RecordError,   // message 3: a bad checksum, digit or length; a failed target write
  WriteError,    // message 40: the file could not be written
  TargetError,   // the target could not be read (its error is shown)
};

struct ImageFileWords {
  intptr_t File = 0;
  // RD.
  uint8_t ReadBuffer[kImageReadBufferSize] = {};
  uint32_t ReadFill = 0, ReadPos = 0;
  uint64_t FilePosition = 0, FileSize = 0;
  uint8_t Checksum = 0;
  uint32_t First = 0, Last = 0;
  // WR.
  uint8_t WriteBuffer[kImageWriteBufferSize] = {};
  uint32_t WriteFill = 0;
  bool WriteFailed = false;
};
extern ImageFileWords ImageFiles;

// Takes the file name at the parse pointer up to ',' (blanks around it removed) into name
// and completes it with the work directory; true when its extension (in any case) is "S" or
// "MX", the S-record form.
bool ParseImageFileName(char* name, size_t size);
// True when four lines in a row of the text begin with 'S' or 's'.
bool LooksLikeSRecords(const uint8_t* bytes, size_t length);
// Address bytes of an S-record type; 0 for the types 4 and 6 (and non-digits).
int SRecordAddressBytes(int type);

ImageStatus ReadBinaryImage(uint32_t address, uint32_t* last);
ImageStatus ReadSRecordImage(uint32_t offset, uint32_t* first, uint32_t* last);
ImageStatus WriteBinaryImage(uint32_t start, uint32_t end);
ImageStatus WriteSRecordImage(uint32_t start, uint32_t end, uint32_t offset);

// Esc pressed since the last look (the front end gets its turn meanwhile).
bool ImageTransferCancelled();

}  // namespace program
