// The cell buffer methods on LuaJIT. A call of a C function is where LuaJIT's
// compiled code stops, and every Lua API call inside it costs as much again,
// so a loop of buffer:Set runs little faster than on Lua 5.1. Here Get and
// Set are Lua functions that read and write the block through LuaJIT's FFI,
// which the compiler turns into a few machine instructions, for the calls
// whose result is plain: a buffer this file has seen created, coordinates
// that are numbers in the 16-bit range, a cell given as numbers in range or
// as a string. Every other call goes on, as a tail call with its arguments
// untouched, to the C method, which gives the same results and raises the
// same errors as a direct call (a tail-called C function reports its
// caller's call site on LuaJIT). The ffi library itself stays out of the
// script's environment.
#if CELLUA_LUAJIT

#include "console/cellbuffer.h"

extern "C" {
#include <lauxlib.h>
#include <lualib.h>
}

// The registry key of the weak-keyed set of buffers that AllocCellBuffer
// made; only they have a block that holds the cells their size claims.
static const char GenuineBuffersKey = 0;

static_assert(sizeof(CellBuffer) == sizeof(CHAR_INFO), "the block's head takes one cell slot");

// Runs with the ffi library, the metatable, the set of genuine buffers and
// the C methods; gives the fast Get and Set. A slot is the block's head or
// one of its cells, so cell (x, y) is slot 1 + y * width + x. Truncation
// toward zero is how the C methods convert numbers (lua_tointeger).
static const char FastMethods[] = R"lua(
local ffi, mt, genuine, CGet, CSet = ...
local cast, getmetatable, rawequal, type = ffi.cast, getmetatable, rawequal, type
local char, byte, floor = string.char, string.byte, math.floor
ffi.cdef [[
typedef union {
  struct { int16_t X, Y; } size;
  struct { uint8_t AsciiChar, High; uint16_t Attributes; } cell;
} cellua_slot;
]]
local SlotPointer = ffi.typeof("cellua_slot *")

local function trunc(n) if n >= 0 then return floor(n) end return -floor(-n) end
local function short(n) return n > -32769 and n < 32768 end
local function word(n) return n > -2147483649 and n < 2147483648 end

-- The slot of the cell at (x, y); false outside the buffer; nil where the C
-- method must decide.
local function Slot(self, x, y)
  if not (genuine[self] and rawequal(getmetatable(self), mt) and type(x) == "number" and type(y) == "number" and
          short(x) and short(y)) then
    return nil
  end
  local slots = cast(SlotPointer, self)
  local size = slots[0].size
  x, y = trunc(x), trunc(y)
  if x < 0 or x >= size.X or y < 0 or y >= size.Y then return false end
  return slots + (1 + y * size.X + x)
end

-- A slot is never compared with anything: a pointer's == is the FFI's.
local function Get(self, ...)
  local slot = Slot(self, ...)
  if slot then return char(slot.cell.AsciiChar, slot.cell.Attributes % 256) end
  if slot == nil then return CGet(self, ...) end
end

local function Set(self, ...)
  local x, y, c, a = ...
  local slot = Slot(self, x, y)
  if not slot then
    if slot == nil then return CSet(self, ...) end
    return
  end
  local cell = slot.cell
  local kind = type(c)
  if kind == "number" then
    if type(a) == "number" and word(c) and word(a) then
      cell.AsciiChar = trunc(c) % 256
      cell.Attributes = trunc(a) % 65536
      return
    end
  elseif kind == "string" then
    local character, attribute = byte(c, 1, 2)
    if character then cell.AsciiChar = character end
    if attribute then cell.Attributes = attribute end
    return
  elseif kind ~= "table" then
    return
  end
  return CSet(self, ...)
end

return Get, Set
)lua";

void NoteGenuineCellBuffer(lua_State *L) {
  lua_pushlightuserdata(L, (void *)&GenuineBuffersKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (lua_istable(L, -1)) {
    lua_pushvalue(L, -2);
    lua_pushboolean(L, 1);
    lua_rawset(L, -3);
  }
  lua_pop(L, 1);
}

static void PushGenuineSet(lua_State *L) {
  lua_newtable(L);
  lua_createtable(L, 0, 1);
  lua_pushliteral(L, "k");
  lua_setfield(L, -2, "__mode");
  lua_setmetatable(L, -2);
  lua_pushlightuserdata(L, (void *)&GenuineBuffersKey);
  lua_pushvalue(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);
}

// luaopen_ffi registers the module as loaded; scripts get no ffi. LuaJIT
// keeps state of the ffi (its C types' metatables, the finalizers) that only
// the module keeps alive, so the module stays in the registry under a key
// that no script can name.
static const char FfiModuleKey = 0;

static void HideFfiModule(lua_State *L) {
  lua_pushlightuserdata(L, (void *)&FfiModuleKey);
  lua_pushvalue(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);
  lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
  if (lua_istable(L, -1)) {
    lua_pushnil(L);
    lua_setfield(L, -2, LUA_FFILIBNAME);
  }
  lua_pop(L, 1);
}

// Replaces the C methods of the metatable on the stack top. Should the chunk
// fail, the C methods stay, which are correct, only slower.
void InstallFastCellMethods(lua_State *L) {
  const int metatable = lua_gettop(L);
  if (luaL_loadbuffer(L, FastMethods, sizeof FastMethods - 1, "=cellbuffer") != 0) {
    lua_settop(L, metatable);
    return;
  }
  lua_pushcfunction(L, luaopen_ffi);
  lua_call(L, 0, 1);
  HideFfiModule(L);
  lua_pushvalue(L, metatable);
  PushGenuineSet(L);
  lua_getfield(L, metatable, "Get");
  lua_getfield(L, metatable, "Set");
  if (lua_pcall(L, 5, 2, 0) != 0) {
    lua_settop(L, metatable);
    return;
  }
  lua_setfield(L, metatable, "Set");
  lua_setfield(L, metatable, "Get");
}

#endif
