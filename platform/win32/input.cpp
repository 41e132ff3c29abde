#define CELLUA_INPUT_REAL_NAMES
#include "platform/platform.h"

// The wait leaves the last error as it was, so that the count's own failure
// or success is all a caller sees.
BOOL WINAPI CountConsoleInputEvents(HANDLE input, LPDWORD count) {
  const DWORD error = GetLastError();
  WaitForSingleObject(input, 0);
  SetLastError(error);
  return GetNumberOfConsoleInputEvents(input, count);
}
