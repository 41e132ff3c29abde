// Screen buffers, titles, console modes and raw text: the script functions
// that create, activate and close screen buffers, read and set the titles
// and modes, and read and write plain text through a handle.
#include <stdint.h>
#include <string.h>

#include "console/console.h"
#include "console/values.h"
#include "platform/platform.h"

extern "C" {
#include <lauxlib.h>
}

enum { TitleCapacity = 256, ReadCapacity = 65536 };

int ScriptCloseHandle(lua_State *L) {
  lua_pushboolean(L, CloseHandle(CheckHandle(L)));
  return 1;
}

int SetActiveScreenBuffer(lua_State *L) {
  lua_pushboolean(L, SetConsoleActiveScreenBuffer(CheckHandle(L)));
  return 1;
}

// A reported length never reaches past what the buffer holds: at most its
// capacity less the terminating zero.
static int PushTitle(lua_State *L, const char *title, DWORD length) {
  if (length == 0) return 0;
  if (length > TitleCapacity - 1) length = TitleCapacity - 1;
  lua_pushlstring(L, title, length);
  return 1;
}

int GetTitle(lua_State *L) {
  char title[TitleCapacity];
  memset(title, 0, sizeof title);
  return PushTitle(L, title, GetConsoleTitleA(title, TitleCapacity));
}

int GetOriginalTitle(lua_State *L) {
  char title[TitleCapacity];
  memset(title, 0, sizeof title);
  return PushTitle(L, title, GetConsoleOriginalTitleA(title, TitleCapacity));
}

int SetTitle(lua_State *L) {
  const char *title = luaL_checklstring(L, 1, NULL);
  lua_pushboolean(L, SetConsoleTitleA(title));
  return 1;
}

int CreateScreenBuffer(lua_State *L) {
  HANDLE h = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, 0, NULL, CONSOLE_TEXTMODE_BUFFER, NULL);
  if (h == INVALID_HANDLE_VALUE) return 0;
  PushHandle(L, h);
  return 1;
}

int GetMode(lua_State *L) {
  DWORD mode = 0;
  if (!GetConsoleMode(CheckHandle(L), &mode)) return 0;
  lua_pushinteger(L, (int32_t)mode);
  return 1;
}

int SetMode(lua_State *L) {
  HANDLE h = CheckHandle(L);
  DWORD mode = (DWORD)luaL_checkinteger(L, 2);
  lua_pushboolean(L, SetConsoleMode(h, mode));
  return 1;
}

int Read(lua_State *L) {
  HANDLE h = CheckHandle(L);
  char text[ReadCapacity];
  DWORD count = 0;
  if (!ReadConsoleA(h, text, ReadCapacity, &count, NULL)) return 0;
  if (count > ReadCapacity) count = ReadCapacity;
  lua_pushlstring(L, text, count);
  return 1;
}

int Write(lua_State *L) {
  HANDLE h = CheckHandle(L);
  size_t length = 0;
  const char *text = luaL_checklstring(L, 2, &length);
  DWORD written = 0;  // stays 0 when a failed write reports no count
  WriteConsoleA(h, text, (DWORD)length, &written, NULL);
  lua_pushinteger(L, (lua_Integer)written);
  return 1;
}
