#pragma once
// The program's numbered texts (its string resources). Engine message n is text n + 1.

namespace host {

// Engine message numbers, each named once by what its text says. CommandError, ReportError,
// PrintMessageId, ErrorBox, LoadMessageText, MessageText and SetStatusCode take these.
enum MessageId : int {
  // Two ids that stand for no text of their own, outside the range of real messages.
  kMsgGivenText = -2,           // the text the caller passes with the id
  kMsgLastTargetError = -1,     // the text of the last target error
  kMsgBadAddress = 0,           // the address is wrong
  kMsgBadData = 1,              // the data is wrong
  kMsgBadFormat = 2,            // the command's format is wrong
  kMsgChecksumError = 3,        // checksum error
  kMsgDefineInMacro = 4,        // no macro definition inside a macro
  kMsgKillInMacro = 5,          // no macro deletion inside a macro
  kMsgBuiltinName = 6,          // the macro name is a built-in command's
  kMsgVerifyError = 8,          // verify error
  kMsgMacroBufferFull = 9,      // the macro buffer is full
  kMsgMacroNotClosed = 10,      // the macro definition is not closed { }
  kMsgMacroTooDeep = 11,        // macros nested 16 levels or more
  kMsgCannotOpen = 12,          // the file cannot be opened
  kMsgNoSuchSetting = 13,       // there is no such setting
  kMsgBreakPointsFull = 14,     // no breakpoint can be set (15 at most)
  kMsgBreakInsideInstruction = 15,  // no breakpoint can be set inside an instruction
  kMsgBadCommandFormat = 16,    // the command's format is wrong (the text of 2, for RD and WR)
  kMsgSymbolDefined = 18,       // the symbol was registered
  kMsgStopOrContinue = 25,      // stop: Ctrl-C, go on: any other key
  kMsgSearchNotFound = 28,      // the search data was not found
  kMsgCompareStart = 29,        // compare start
  kMsgCompareEnd = 30,          // compare end
  kMsgCompareOk = 31,           // compare OK
  kMsgCommandError = 34,        // command error
  kMsgNoFile = 35,              // the file does not exist
  kMsgBadFileFormat = 38,       // the file's format is wrong
  kMsgCannotCreate = 39,        // the file cannot be created
  kMsgDiskFull = 40,            // the disk is full
  kMsgLoadErrorBase = 42,       // a program reader's error code n is message 42 + n
  kMsgNoDebugInfo = 43,         // there is no debug information
  kMsgBadDebugInfo = 44,        // the debug information's format is wrong
  kMsgDebugAreaFull = 45,       // the debug information area is full (see -B)
  kMsgDebugInfoNotRead = 46,    // the debug information was not read (see -X)
  kMsgExpressionError = 49,     // C expression error
  kMsgWatchDuplicate = 50,      // the watch is set already
  kMsgNoTraceData = 65,         // there are no trace data
  kMsgNotRegistered = 66,       // " is not registered"
  kMsgSideEffect = 73,          // operators with side effects cannot be used
  kMsgNoVariable = 74,          // the C variable was not found
  kMsgTargetRunning = 89,       // "target running" (status line)
  kMsgCannotSetWatch = 107,     // the watch cannot be set
  kMsgMapError = 108,           // bus/address/map error
  kMsgBreakNumber = 110,        // "break No.= "
  kMsgInternalError = 114,      // internal error
  kMsgNotWhileRunning = 125,    // cannot be used while the target runs
  kMsgNoText = 4095,            // a message without text
};

// Status line texts of kind 1 reports (code n shows string 721 + n).
enum StatusLineId : int {
  kStatusPaused = 0,               // the run was paused
  kStatusSearchNotFound = 1,       // the search text was not found
  kStatusCannotInspect = 2,        // cannot inspect
  kStatusNoReturnAddress = 3,      // the return address cannot be found
  kStatusCannotWatch = 4,          // the watch cannot be added
  kStatusRefusedWhileRunning = 5,  // refused while the target runs
  kStatusUnavailableNow = 7,       // the command cannot be used now
  kStatusRequestDropped = 8,       // the engine gate could not pass a request on
  kStatusTraceWhileRunning = 10,   // the trace history cannot be read while the target runs
  kStatusCannotSetBreak = 13,      // the stop breakpoint cannot be set
};

// Texts of the I/O register viewer. The I/O definition reader's error codes 1 to 5 and 61 have
// their texts in code order, from kMsgIoDefinitionFileNotFound (code 1) on.
enum IoTextId : int {
  kMsgIoDefinitionFileNotFound = 1383,  // the I/O definition file is not found
  kMsgIoWindowInternalError = 1384,     // internal error of the I/O window
  kMsgIoDefinitionSyntaxError = 1385,   // the description is wrong
  kMsgIoStringTooLong = 1386,           // the string is too long
  kMsgIoCharacterMissing = 1387,        // "... is missing" (after the character)
  kMsgIoNoMatchingWindow = 1443,        // there is no matching I/O window
  // The detail pane's pop-up menus and boxes.
  kMsgIoRead = 1380,                    // read
  kMsgIoWrite = 1381,                   // write
  kMsgIoShowHelp = 1382,                // show the help text
  kMsgIoChangeAddress = 1389,           // change the address
  kMsgIoChangeData = 1390,              // change the data
  kMsgIoChangeValue = 1391,             // change the value
  kMsgIoPageCopy = 1440,                // page copy
  kMsgIoReload = 1441,                  // load the definition file
  kMsgIoNoMemory = 1442,                // memory cannot be allocated
  kMsgIoLegend = 710,                   // the I/O window's function-key legend
};

// Texts the engine and the front end both show by number.
enum SharedTextId : int {
  kTextTargetHung = 800,       // the target CPU hangs
  kTextAskEnd = 803,           // asks whether the debugger may end
  kTextRunFailed = 808,        // the program could not run correctly
  kTextRunFailedReset = 809,   // the same, and the CPU is reset
};

// The text with this number in CP932, or nullptr when there is none.
const char* StringResource(int id);

// The text of engine message n (string n + 1), or "" when there is none.
const char* MessageText(MessageId n);

}  // namespace host
