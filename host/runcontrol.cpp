// Run control and timing: ending and pausing the run, sleeping, the
// millisecond clock and the last system error's text.
#include <string.h>

#include "host/host.h"

int RunState = Running;
int64_t TimerFrequency = 0;
int64_t TimerStart = 0;

int Quit(lua_State *L) {
  (void)L;
  RunState = Quitting;
  return 0;
}

int Pause(lua_State *L) {
  RunState = lua_toboolean(L, 1) ? Paused : Running;
  return 0;
}

int ScriptSleep(lua_State *L) {
  const lua_Integer ms = luaL_checkinteger(L, 1);
  if (ms >= 0) Sleep((DWORD)ms);
  return 0;
}

// Wraps after 2^31 ms. A counter without a frequency measures nothing, so
// the clock then stays at 0.
int GetMillis(lua_State *L) {
  LARGE_INTEGER now;
  now.QuadPart = 0;
  QueryPerformanceCounter(&now);
  int64_t millis = 0;
  if (TimerFrequency != 0) millis = (now.QuadPart - TimerStart) * 1000 / TimerFrequency;
  lua_pushinteger(L, (int32_t)(uint32_t)(uint64_t)millis);
  return 1;
}

// Insert markers in a system text stay as they are: no arguments are given.
int ScriptGetLastError(lua_State *L) {
  const DWORD code = GetLastError();
  if (code == 0) return 0;
  char text[1024];
  memset(text, 0, sizeof text);
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL, code, 0, text, sizeof text,
                 NULL);
  text[sizeof text - 1] = '\0';
  lua_pushstring(L, text);
  return 1;
}
