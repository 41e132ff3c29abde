// Direct cell access: runs of characters and attributes read and written as
// strings, filled with one value, and scrolling of a screen-buffer rectangle.
#include <limits.h>

#include "console/console.h"
#include "console/values.h"

extern "C" {
#include <lauxlib.h>
}

// A script's count as the console takes it: its low 32 bits, so a negative
// count asks for more cells than any screen buffer holds.
static DWORD CheckCount(lua_State *L, int n) { return DWORD(luaL_checkinteger(L, n)); }

// How many cells a run read from `at` can give: the cells from `at` to the end
// of the screen buffer, at most `count`. A temporary block of this size is
// all a read needs, whatever count the script asked for. When the size query
// fails the read itself will fail too, so no cell is needed.
static DWORD ReadableCells(HANDLE h, COORD at, DWORD count) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(h, &info)) return 0;
  COORD size = info.dwSize;
  if (at.X < 0 || at.Y < 0 || at.X >= size.X || at.Y >= size.Y) return 0;
  unsigned long long cells =
      (unsigned long long)(size.Y - at.Y) * (unsigned long long)size.X - (unsigned)at.X;
  return cells < count ? DWORD(cells) : count;
}

// A temporary block on the heap, owned by Lua: an error raised while it is in
// use frees it with the rest of the call's garbage.
static void *NewBlock(lua_State *L, size_t bytes) { return lua_newuserdata(L, bytes > 0 ? bytes : 1); }

int ReadOutputCharacter(lua_State *L) {
  HANDLE h = CheckHandle(L);
  DWORD count = CheckCount(L, 2);
  COORD at = {0, 0};
  ReadCoord(L, 3, &at);
  DWORD length = ReadableCells(h, at, count);
  char *text = static_cast<char *>(NewBlock(L, length));
  DWORD read = 0;
  if (!ReadConsoleOutputCharacterA(h, text, length, at, &read)) return 0;
  lua_pushlstring(L, text, read < length ? read : length);
  return 1;
}

int ReadOutputAttribute(lua_State *L) {
  HANDLE h = CheckHandle(L);
  DWORD count = CheckCount(L, 2);
  COORD at = {0, 0};
  ReadCoord(L, 3, &at);
  DWORD length = ReadableCells(h, at, count);
  WORD *attrs = static_cast<WORD *>(NewBlock(L, size_t(length) * (sizeof(WORD) + 1)));
  char *bytes = reinterpret_cast<char *>(attrs + length);
  DWORD read = 0;
  if (!ReadConsoleOutputAttribute(h, attrs, length, at, &read)) return 0;
  if (read > length) read = length;
  for (DWORD i = 0; i < read; ++i) bytes[i] = char(attrs[i] & 0xFF);
  lua_pushlstring(L, bytes, read);
  return 1;
}

// A string's length as a run length; no screen buffer holds 2^32 cells.
static DWORD RunLength(size_t len) { return len > UINT_MAX ? DWORD(UINT_MAX) : DWORD(len); }

int WriteOutputCharacter(lua_State *L) {
  HANDLE h = CheckHandle(L);
  size_t len = 0;
  const char *text = luaL_checklstring(L, 2, &len);
  COORD at = {0, 0};
  ReadCoord(L, 3, &at);
  DWORD written = 0;
  if (!WriteConsoleOutputCharacterA(h, text, RunLength(len), at, &written)) return 0;
  lua_pushinteger(L, written);
  return 1;
}

int WriteOutputAttribute(lua_State *L) {
  HANDLE h = CheckHandle(L);
  size_t len = 0;
  const char *bytes = luaL_checklstring(L, 2, &len);
  DWORD length = RunLength(len);
  WORD *attrs = static_cast<WORD *>(NewBlock(L, size_t(length) * sizeof(WORD)));
  for (DWORD i = 0; i < length; ++i) attrs[i] = WORD((unsigned char)bytes[i]);
  COORD at = {0, 0};
  ReadCoord(L, 3, &at);
  DWORD written = 0;
  if (!WriteConsoleOutputAttribute(h, attrs, length, at, &written)) return 0;
  lua_pushinteger(L, written);
  return 1;
}

int FillOutputCharacter(lua_State *L) {
  HANDLE h = CheckHandle(L);
  CHAR c = ReadCharArg(L);
  DWORD count = CheckCount(L, 3);
  COORD at = {0, 0};
  ReadCoord(L, 4, &at);
  DWORD written = 0;
  if (!FillConsoleOutputCharacterA(h, c, count, at, &written)) return 0;
  lua_pushinteger(L, written);
  return 1;
}

int FillOutputAttribute(lua_State *L) {
  HANDLE h = CheckHandle(L);
  WORD attr = ReadAttributeArg(L);
  DWORD count = CheckCount(L, 3);
  COORD at = {0, 0};
  ReadCoord(L, 4, &at);
  DWORD written = 0;
  if (!FillConsoleOutputAttribute(h, attr, count, at, &written)) return 0;
  lua_pushinteger(L, written);
  return 1;
}

// Without a clip rectangle in its position the clip stays at its start value,
// whose Top lies below its Bottom: no clip is passed then. A clip whose Top
// and Bottom are given but whose Left and Right are not is passed as it is.
int ScrollScreenBuffer(lua_State *L) {
  HANDLE h = CheckHandle(L);
  int p = 2;
  SMALL_RECT scroll = {0, 0, 0, 0};
  p += ReadSmallRect(L, p, &scroll);
  SMALL_RECT clip = {32767, 32767, -32768, -32768};
  p += ReadSmallRect(L, p, &clip);
  COORD dest = {0, 0};
  p += ReadCoord(L, p, &dest);
  CHAR_INFO fill = {};
  ReadCharInfo(L, p, &fill);
  const SMALL_RECT *clipOrNone = clip.Top > clip.Bottom ? nullptr : &clip;
  lua_pushboolean(L, ScrollConsoleScreenBufferA(h, &scroll, clipOrNone, dest, &fill));
  return 1;
}
