// The cell buffer: a script-owned rectangle of console cells in one Lua full
// userdata, its size followed by width x height row-major CHAR_INFO cells, in
// exactly the layout that the console's rectangle copies take.
#pragma once

#include <stddef.h>

#include "platform/platform.h"

extern "C" {
#include <lua.h>
}

// The registry name of the cell buffer metatable, and its __type.
#define CELL_BUFFER_TYPE "CHAR_INFO_Buffer"

// The head of the block; the cells follow it directly.
struct CellBuffer {
  COORD size;  // as read at creation; a dimension may be zero or negative
};

// Cells a block of `size` holds: width x height when both are positive, else 0.
size_t CellCount(COORD size);
CHAR_INFO *CellsOf(CellBuffer *buffer);

// Allocates the block for `size`, attaches the metatable and leaves the new
// userdata on the stack top. The cells are not initialised.
CellBuffer *AllocCellBuffer(lua_State *L, COORD size);

// The methods of the metatable; each has the metatable as its upvalue.
int Get(lua_State *L);
int Set(lua_State *L);

// Creates the "CHAR_INFO_Buffer" metatable in the registry (once, at start).
void CreateCellBufferMetatable(lua_State *L);

#if CELLUA_LUAJIT
// LuaJIT's compiled Get and Set (cellbuffer_luajit.cpp): the new buffer on
// the stack top joins the buffers they serve; the metatable on the stack top
// gets them in place of the C methods, which they fall back on.
void NoteGenuineCellBuffer(lua_State *L);
void InstallFastCellMethods(lua_State *L);
#endif
