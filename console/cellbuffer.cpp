// Cell buffers: creation, single-cell access, and rectangle copies between a
// buffer and a console screen buffer.
#include "console/cellbuffer.h"

#include "console/console.h"
#include "console/values.h"

extern "C" {
#include <lauxlib.h>
}

size_t CellCount(COORD size) {
  if (size.X <= 0 || size.Y <= 0) return 0;
  return size_t(size.X) * size_t(size.Y);
}

CHAR_INFO *CellsOf(CellBuffer *buffer) { return reinterpret_cast<CHAR_INFO *>(buffer + 1); }

CellBuffer *AllocCellBuffer(lua_State *L, COORD size) {
  size_t bytes = sizeof(CellBuffer) + CellCount(size) * sizeof(CHAR_INFO);
  CellBuffer *buffer = static_cast<CellBuffer *>(lua_newuserdata(L, bytes));
  luaL_getmetatable(L, CELL_BUFFER_TYPE);
  lua_setmetatable(L, -2);
  buffer->size = size;
#if CELLUA_LUAJIT
  NoteGenuineCellBuffer(L);
#endif
  return buffer;
}

// The cell at `at`, or null outside the buffer (always, for a buffer without
// cells).
static CHAR_INFO *CellAt(CellBuffer *buffer, COORD at) {
  COORD size = buffer->size;
  if (at.X < 0 || at.X >= size.X || at.Y < 0 || at.Y >= size.Y) return nullptr;
  return CellsOf(buffer) + size_t(at.Y) * size_t(size.X) + size_t(at.X);
}

// The debug library can hand the metatable to any userdata, light or full, so
// the metatable alone proves nothing: the value must also be a full userdata
// whose block holds the header and every cell the header claims. `metatable`
// is the stack index of the cell buffer metatable.
static CellBuffer *TestCellBufferWith(lua_State *L, int n, int metatable) {
  if (lua_type(L, n) != LUA_TUSERDATA || !lua_getmetatable(L, n)) return nullptr;
  const bool same = lua_rawequal(L, -1, metatable);
  lua_pop(L, 1);
  if (!same) return nullptr;
  const size_t bytes = lua_objlen(L, n);
  if (bytes < sizeof(CellBuffer)) return nullptr;
  CellBuffer *buffer = static_cast<CellBuffer *>(lua_touserdata(L, n));
  if (bytes - sizeof(CellBuffer) < CellCount(buffer->size) * sizeof(CHAR_INFO)) return nullptr;
  return buffer;
}

// The methods hold the metatable as their upvalue, which spares the hot
// calls a registry lookup by name.
static CellBuffer *TestSelf(lua_State *L) { return TestCellBufferWith(L, 1, lua_upvalueindex(1)); }

static CellBuffer *TestCellBuffer(lua_State *L, int n) {
  luaL_getmetatable(L, CELL_BUFFER_TYPE);
  CellBuffer *buffer = TestCellBufferWith(L, n, lua_gettop(L));
  lua_pop(L, 1);
  return buffer;
}

int NewCharInfoBuffer(lua_State *L) {
  COORD size = {0, 0};
  int used = ReadCoord(L, 1, &size);
  CHAR_INFO fill = {};
  ReadCharInfo(L, 1 + used, &fill);
  CellBuffer *buffer = AllocCellBuffer(L, size);
  CHAR_INFO *cells = CellsOf(buffer);
  size_t count = CellCount(size);
  for (size_t i = 0; i < count; ++i) cells[i] = fill;
  return 1;
}

// Gives the cell as two bytes: its character and its attribute's low byte.
int Get(lua_State *L) {
  CellBuffer *buffer = TestSelf(L);
  if (!buffer) return 0;
  COORD at = {0, 0};
  ReadCoord(L, 2, &at);
  CHAR_INFO *cell = CellAt(buffer, at);
  if (!cell) return 0;
  char bytes[2] = {cell->Char.AsciiChar, char(cell->Attributes & 0xFF)};
  lua_pushlstring(L, bytes, 2);
  return 1;
}

// Outside the buffer the cell argument is never looked at, so a malformed
// cell form raises nothing there.
int Set(lua_State *L) {
  CellBuffer *buffer = TestSelf(L);
  if (!buffer) return 0;
  COORD at = {0, 0};
  int used = ReadCoord(L, 2, &at);
  CHAR_INFO *cell = CellAt(buffer, at);
  if (!cell) return 0;
  ReadCharInfo(L, 2 + used, cell);
  return 0;
}

// ReadOutput and WriteOutput: the buffer's cells go to the console in place,
// with the buffer's own size. A buffer whose size has a negative dimension
// holds no cells although its size describes some, so it never reaches the
// console.
static int CopyOutput(lua_State *L, bool toScreen) {
  HANDLE h = CheckHandle(L);
  CellBuffer *buffer = TestCellBuffer(L, 2);
  if (!buffer) return 0;
  COORD coord = {0, 0};
  int used = ReadCoord(L, 3, &coord);
  SMALL_RECT region = {0, 0, 0, 0};
  ReadSmallRect(L, 3 + used, &region);
  if (buffer->size.X < 0 || buffer->size.Y < 0) return 0;
  BOOL ok = toScreen ? WriteConsoleOutputA(h, CellsOf(buffer), buffer->size, coord, &region)
                     : ReadConsoleOutputA(h, CellsOf(buffer), buffer->size, coord, &region);
  if (!ok) return 0;
  lua_pushinteger(L, region.Left);
  lua_pushinteger(L, region.Top);
  lua_pushinteger(L, region.Right);
  lua_pushinteger(L, region.Bottom);
  return 4;
}

int ReadOutput(lua_State *L) { return CopyOutput(L, false); }
int WriteOutput(lua_State *L) { return CopyOutput(L, true); }

static const luaL_Reg CellBufferMethods[] = {
    {"Get", Get},
    {"Set", Set},
    {nullptr, nullptr},
};

void CreateCellBufferMetatable(lua_State *L) {
  luaL_newmetatable(L, CELL_BUFFER_TYPE);
  lua_pushstring(L, CELL_BUFFER_TYPE);
  lua_setfield(L, -2, "__type");
  lua_pushvalue(L, -1);
  lua_setfield(L, -2, "__index");
  lua_pushvalue(L, -1);
  lua_setfield(L, -2, "__metatable");
  for (const luaL_Reg *row = CellBufferMethods; row->name; ++row) {
    lua_pushvalue(L, -1);
    lua_pushcclosure(L, row->func, 1);
    lua_setfield(L, -2, row->name);
  }
#if CELLUA_LUAJIT
  InstallFastCellMethods(L);
#endif
  lua_pop(L, 1);
}
