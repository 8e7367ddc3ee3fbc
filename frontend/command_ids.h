#pragma once
// The front end's command ids: the menu items, toolbar and window-bar buttons, accelerators and
// the handlers bound to them. The numbers are fixed: the project file's "Tool Bar" line lists
// buttons by them and the button pictures are bitmaps/<id>.png.
namespace frontend {

enum CommandId : unsigned {
  // Settings.
  kCmColors = 400,
  kCmHeartbeat = 401,
  kCmToolbarSettings = 402,
  kCmFont = 403,
  kCmOptions = 404,
  kCmResizeWindows = 405,
  // File and edit.
  kCmLoad = 406,
  kCmReload = 407,
  kCmPaste = 409,
  kCmPageCopy = 410,
  // Run.
  kCmGo = 411,
  kCmCome = 412,
  kCmTrace = 413,
  kCmStep = 414,
  kCmReturn = 415,
  kCmForceBreak = 416,
  kCmBreakpoint = 417,
  // Bars and hints.
  kCmHint = 419,
  kCmToolbarPosition = 420,
  kCmWindowBarPosition = 421,
  // Watch and INS of what is selected.
  kCmWatch = 422,
  kCmInspect = 423,
  // The user's window layouts 1 to 3: load, save.
  kCmUserLayout1 = 424,
  kCmUserLayout2 = 425,
  kCmUserLayout3 = 426,
  kCmSaveLayout1 = 427,
  kCmSaveLayout2 = 428,
  kCmSaveLayout3 = 429,
  // Memory window: units (kCmMemoryByte + the unit's index), radix, address and data.
  kCmMemoryByte = 430,
  kCmMemoryWord = 431,
  kCmMemoryDword = 432,
  kCmMemorySingle = 433,
  kCmMemoryDouble = 434,
  kCmMemoryAscii = 436,
  kCmMemoryHex = 437,
  kCmMemoryDecimal = 438,
  kCmMemoryAddress = 439,
  kCmMemoryData = 440,
  // INS window.
  kCmInsView = 441,
  kCmInsRange = 442,
  kCmInsChange = 443,
  kCmInsRadix = 444,
  // Code windows.
  kCmCodeViewSwitch = 445,
  kCmCodeLineNumber = 446,
  kCmModule = 447,
  kCmCodeTop = 448,
  kCmCodeBottom = 449,
  kCmCodePcPosition = 450,
  kCmCodeFileLock = 451,
  kCmCodeFunctionLock = 452,
  kCmCodeFlip = 453,
  // Register window.
  kCmRegisterChange = 454,
  kCmRegisterClear = 455,
  kCmRegisterIncrement = 456,
  kCmRegisterDecrement = 457,
  kCmRegisterDecimal = 458,
  kCmRegisterMemory = 459,
  kCmRegisterSymbol = 460,
  kCmRegisterSystem = 489,
  // The register view's option bits 9 to 12: they change only through the project file, so
  // their commands are always disabled.
  kCmRegisterViewBit9 = 1100,
  kCmRegisterViewBit10 = 492,
  kCmRegisterViewBit11 = 491,
  kCmRegisterViewBit12 = 515,
  // Break window.
  kCmBreakAdd = 461,
  kCmBreakToggle = 462,
  kCmBreakDelete = 463,
  kCmBreakDeleteAll = 464,
  kCmAccessBreak = 465,
  kCmBreakLoad = 466,
  kCmBreakSave = 467,
  // Back-trace and stack windows.
  kCmBackTraceSource = 468,
  kCmBackTraceAddress = 469,
  kCmStackSymbol = 470,
  kCmStackAddress = 471,
  // Watch and local windows.
  kCmWatchDelete = 472,
  kCmWatchDeleteAll = 473,
  kCmWatchAdd = 474,
  kCmWatchExpand = 475,
  kCmLocalOffset = 476,
  kCmLocalExpand = 477,
  // History window and trace options.
  kCmHistoryDisplayMode = 478,
  kCmHistoryJump = 479,
  kCmHistoryRun = 480,
  kCmTraceModeSettings = 481,
  kCmTraceAddress = 510,
  kCmTraceMode = 514,
  // Search.
  kCmFind = 482,
  kCmFindNext = 483,
  // Command window.
  kCmCommandHistory = 484,
  kCmSymbolList = 485,
  // Help.
  kCmHelpContents = 486,
  kCmHelpSearch = 487,
  kCmHelpOnHelp = 488,
  // I/O window.
  kCmIoShowName = 499,
  kCmIoShowTitle = 500,
  kCmIoShowHelp = 501,
  kCmIoReload = 502,
  // Environment and emulator settings.
  kCmEnvironment = 511,
  kCmEmulationRom = 512,
  kCmCpuEnvironment = 513,
  kCmAbout = 530,
  // Window n's button of the window bar and item of the window menu: kCmActivateWindowBase + n.
  kCmActivateWindowBase = 531,
};

constexpr unsigned ActivateWindowCommand(int windowNumber) {
  return kCmActivateWindowBase + static_cast<unsigned>(windowNumber);
}

}  // namespace frontend
