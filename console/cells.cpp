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

// A temporary block on the heap, owned by Lua: an error raised while it is in
// use frees it with the rest of the call's garbage.
static void *NewBlock(lua_State *L, size_t bytes) { return lua_newuserdata(L, bytes > 0 ? bytes : 1); }

// A run's first cell: the coordinate at `n`, or (0, 0) where none is given.
static COORD ReadStart(lua_State *L, int n) {
  COORD at = {0, 0};
  ReadCoord(L, n, &at);
  return at;
}

// What a run write or fill gives the script: the count of cells written, or
// nothing when the console fails.
static int PushWritten(lua_State *L, BOOL ok, DWORD written) {
  if (!ok) return 0;
  lua_pushinteger(L, written);
  return 1;
}

typedef BOOL (*RunReader)(HANDLE h, void *cells, DWORD length, COORD at, DWORD *read);

static BOOL ReadCharacters(HANDLE h, void *cells, DWORD length, COORD at, DWORD *read) {
  return ReadConsoleOutputCharacterA(h, static_cast<char *>(cells), length, at, read);
}

static BOOL ReadAttributes(HANDLE h, void *cells, DWORD length, COORD at, DWORD *read) {
  return ReadConsoleOutputAttribute(h, static_cast<WORD *>(cells), length, at, read);
}

// A run read into a temporary block of `length` cells.
struct RunBlock {
  char *cells;
  DWORD length;
  DWORD read;  // at most length
};

enum { FirstBlockCells = 4096 };

// Reads a run of at most `count` cells from `at`. The block starts small and
// doubles, reading again, only while the console fills it and the count asks
// for more, so for a huge or negative count the last block holds at most
// twice the cells from `at` to the end of the screen buffer, and the blocks
// of one call together (the earlier ones garbage by then) at most four times.
// Usual runs take one read. Gives false when the console fails; the block
// stays on the stack either way.
static bool ReadRun(lua_State *L, HANDLE h, DWORD count, COORD at, size_t cellBytes, RunReader reader,
                    RunBlock *run) {
  run->length = count < FirstBlockCells ? count : DWORD(FirstBlockCells);
  for (;;) {
    run->cells = static_cast<char *>(NewBlock(L, size_t(run->length) * cellBytes));
    if (!reader(h, run->cells, run->length, at, &run->read)) return false;
    if (run->read > run->length) run->read = run->length;
    if (run->read < run->length || run->length == count) return true;
    lua_pop(L, 1);
    run->length = run->length > count / 2 ? count : run->length * 2;
  }
}

int ReadOutputCharacter(lua_State *L) {
  HANDLE h = CheckHandle(L);
  DWORD count = CheckCount(L, 2);
  COORD at = ReadStart(L, 3);
  RunBlock run;
  if (!ReadRun(L, h, count, at, 1, ReadCharacters, &run)) return 0;
  lua_pushlstring(L, run.cells, run.read);
  return 1;
}

// The block holds the attribute words and then one byte for each.
int ReadOutputAttribute(lua_State *L) {
  HANDLE h = CheckHandle(L);
  DWORD count = CheckCount(L, 2);
  COORD at = ReadStart(L, 3);
  RunBlock run;
  if (!ReadRun(L, h, count, at, sizeof(WORD) + 1, ReadAttributes, &run)) return 0;
  const WORD *attrs = reinterpret_cast<const WORD *>(run.cells);
  char *bytes = run.cells + size_t(run.length) * sizeof(WORD);
  for (DWORD i = 0; i < run.read; ++i) bytes[i] = char(attrs[i] & 0xFF);
  lua_pushlstring(L, bytes, run.read);
  return 1;
}

// A string's length as a run length; no screen buffer holds 2^32 cells.
static DWORD RunLength(size_t len) { return len > UINT_MAX ? DWORD(UINT_MAX) : DWORD(len); }

int WriteOutputCharacter(lua_State *L) {
  HANDLE h = CheckHandle(L);
  size_t len = 0;
  const char *text = luaL_checklstring(L, 2, &len);
  COORD at = ReadStart(L, 3);
  DWORD written = 0;
  BOOL ok = WriteConsoleOutputCharacterA(h, text, RunLength(len), at, &written);
  return PushWritten(L, ok, written);
}

int WriteOutputAttribute(lua_State *L) {
  HANDLE h = CheckHandle(L);
  size_t len = 0;
  const char *bytes = luaL_checklstring(L, 2, &len);
  DWORD length = RunLength(len);
  WORD *attrs = static_cast<WORD *>(NewBlock(L, size_t(length) * sizeof(WORD)));
  for (DWORD i = 0; i < length; ++i) attrs[i] = WORD((unsigned char)bytes[i]);
  COORD at = ReadStart(L, 3);
  DWORD written = 0;
  BOOL ok = WriteConsoleOutputAttribute(h, attrs, length, at, &written);
  return PushWritten(L, ok, written);
}

int FillOutputCharacter(lua_State *L) {
  HANDLE h = CheckHandle(L);
  CHAR c = ReadCharArg(L);
  DWORD count = CheckCount(L, 3);
  COORD at = ReadStart(L, 4);
  DWORD written = 0;
  BOOL ok = FillConsoleOutputCharacterA(h, c, count, at, &written);
  return PushWritten(L, ok, written);
}

int FillOutputAttribute(lua_State *L) {
  HANDLE h = CheckHandle(L);
  WORD attr = ReadAttributeArg(L);
  DWORD count = CheckCount(L, 3);
  COORD at = ReadStart(L, 4);
  DWORD written = 0;
  BOOL ok = FillConsoleOutputAttribute(h, attr, count, at, &written);
  return PushWritten(L, ok, written);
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
