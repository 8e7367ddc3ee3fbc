// The debugger's version block: a section of the program file that is not loaded, read back by
// OVVer (frontend/version_block.h). Key and value texts, each ended by a NUL.
#ifndef VXODEBUG_VERSION
#error VXODEBUG_VERSION comes from the build
#endif

#define VXO_TEXT(s) ".asciz \"" s "\"\n"

asm(".pushsection .vxo.version,\"\",@progbits\n"
    VXO_TEXT("ProductName") VXO_TEXT("ORVALE-V831-PC")
    VXO_TEXT("FileVersion") VXO_TEXT(VXODEBUG_VERSION)
    VXO_TEXT("LegalCopyright") VXO_TEXT("Copyright (C) 2026 the vxodebug developers")
    ".popsection\n");
