/* A tool library for the tests: logs every entry call and status notice, one line each, to the
 * file named by ZELSTUB_LOG, and keeps the callback table for the test to call back through.
 * ZELSTUB_INIT_RESULT sets ZelInit's result. Built without ZelGetImpLvl when
 * ZELSTUB_NO_LEVEL is defined. Loading it creates the file named by ZELSTUB_MARKER: its code
 * has run. */
#include <stdio.h>
#include <stdlib.h>

#include "frontend/zeldbg.h"

static const ZelCallbacks* table;

static void Log(const char* format, long value) {
  const char* path = getenv("ZELSTUB_LOG");
  if (path == NULL) return;
  FILE* f = fopen(path, "a");
  if (f == NULL) return;
  fprintf(f, format, value);
  fputc('\n', f);
  fclose(f);
}

__attribute__((constructor)) static void MarkLoaded(void) {
  const char* path = getenv("ZELSTUB_MARKER");
  if (path == NULL) return;
  FILE* f = fopen(path, "w");
  if (f != NULL) fclose(f);
}

int32_t ZelInit(intptr_t instance, int32_t reserved, const ZelCallbacks* callbacks) {
  const char* result = getenv("ZELSTUB_INIT_RESULT");
  table = callbacks;
  Log("ZelInit instance %ld", (long)instance);
  Log("table %ld", callbacks != NULL && callbacks->ZelReadMemory != NULL && callbacks->Reserved22to42[20] != NULL);
  (void)reserved;
  return result != NULL ? atoi(result) : 0;
}

void ZelExit(void) { Log("ZelExit%.0ld", 0); }

#ifndef ZELSTUB_NO_LEVEL
int32_t ZelGetImpLvl(void) {
  Log("ZelGetImpLvl%.0ld", 0);
  return 1;
}
#endif

void ZelNtcStsChg(uint16_t code) { Log("notice %ld", (long)code); }

/* For the test: the table ZelInit received. */
const ZelCallbacks* ZelStubTable(void) { return table; }
