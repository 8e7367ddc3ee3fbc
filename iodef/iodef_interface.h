#pragma once
// The I/O register viewer's entry points into engine code. The windows run outside the
// engine coroutine; each entry point runs its body under a restart context of its own, so an
// engine error inside it ends the body and the call returns its failure value, and the
// engine's error flag is what it was before. Also: which definition file belongs to the
// board, and where the program's own files lie.
#include <cstddef>
#include <cstdint>
#include <string>

#include "iodef/io_records.h"

namespace iodef {

struct IoDefWords {
  // The debugger program's folder with its trailing separator ("" = the working folder);
  // the front end sets it at start-up.
  std::string ProgramDirectory;
};
extern IoDefWords IoDef;

constexpr size_t kIoDefStringSize = 200;

// The definition file of a board id, and of the board the link reaches.
const char* IoDefinitionFileNameFor(uint16_t boardId);
uint16_t IoBoardId();
const char* IoDefFileName();

int IoDefOpen();
int IoDefLocate(uint32_t id, uint32_t* line);
int IoDefExpand(uint32_t line);
int IoDefCollapse(uint32_t line);
int IoDefOpenItem(uint32_t lineOrId, int byId);
IoNode* IoDefNodeAt(uint32_t line, uint16_t* id);
IoNode* IoDefNode(uint32_t id);
IoField* IoDefField(uint32_t index);
IoValueName* IoDefValueName(uint32_t index);
// The text of a handle (at most kIoDefStringSize - 1 bytes) into destination of size bytes.
char* IoDefString(uint32_t handle, char* destination, size_t size);
uint16_t IoDefGetError(uint16_t* value, uint16_t* line);
int IoDefParseNumber(const char* text, uint32_t* value, int radix);
void IoDefHelpStart(uint32_t position);
int IoDefHelpNextLine(char* buffer, size_t size);
int IoDefGetString(int ignored, char* buffer, size_t size);
int IoDefSetString(int ignored, const char* buffer);
// Target I/O of size 1, 2 or 4. No access is made for another size, or while a message of
// an earlier failure waits for the front end; a read then gives 0. done (when given) tells
// whether the access took place without a target error.
uint32_t IoDefReadIo(uint32_t address, int size, bool* done = nullptr);
void IoDefWriteIo(uint32_t address, uint32_t value, int size, bool* done = nullptr);
// The text of a reader error code (CP932), "" for a code without one.
const char* IoDefErrorText(uint16_t code);
// Closes the preprocessed file and deletes it.
void IoDefClose();

// The reader's pages around a reset of the program model's block pool: kept in memory and
// put into new pages; when they cannot all come back the viewer is not loaded (error 2).
void IoDefSaveTables();
void IoDefRestoreTables();

}  // namespace iodef
