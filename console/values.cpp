// HANDLE values, the argument readers and the table builders that every
// console function uses.
#include "console/values.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>

extern "C" {
#include <lauxlib.h>
}

static const char HandleTypeName[] = "HANDLE";

// A position relative to the top stays valid while items are pushed above it.
static int AbsoluteIndex(lua_State *L, int n) {
  return n < 0 && n > LUA_REGISTRYINDEX ? lua_gettop(L) + n + 1 : n;
}

void *TestUserdata(lua_State *L, int n, const char *name) {
  n = AbsoluteIndex(L, n);
  void *p = lua_touserdata(L, n);
  if (p == NULL || !lua_getmetatable(L, n)) return NULL;
  lua_getfield(L, LUA_REGISTRYINDEX, name);
  const bool same = lua_rawequal(L, -1, -2);
  lua_pop(L, 2);
  return same ? p : NULL;
}

HANDLE CheckHandle(lua_State *L) { return (HANDLE)TestUserdata(L, 1, HandleTypeName); }

void PushHandle(lua_State *L, HANDLE h) {
  if (h == NULL)
    lua_pushnil(L);
  else
    lua_pushlightuserdata(L, h);
}

// Only the low 32 bits of a console handle are significant, so a handle
// prints the same on 32- and 64-bit builds.
int HandleToString(lua_State *L) {
  char text[16];
  const unsigned value = (unsigned)((uintptr_t)CheckHandle(L) & 0xFFFFFFFFu);
  snprintf(text, sizeof text, "%08X", value);
  lua_pushstring(L, text);
  return 1;
}

#if CELLUA_LUAJIT
// LuaJIT's luaL_argerror names a position relative to the top by its
// absolute place on the stack; a value at the top is reported at -1 on both
// engines, in the words of Lua 5.1's luaL_argerror.
static int RaiseTopArgError(lua_State *L) {
  const char *expected = lua_pushfstring(L, "number expected, got %s", luaL_typename(L, -1));
  lua_Debug ar;
  if (!lua_getstack(L, 0, &ar)) return luaL_error(L, "bad argument #%d (%s)", -1, expected);
  lua_getinfo(L, "n", &ar);
  const int position = ar.namewhat && strcmp(ar.namewhat, "method") == 0 ? -2 : -1;
  return luaL_error(L, "bad argument #%d to '%s' (%s)", position, ar.name ? ar.name : "?", expected);
}
#endif

lua_Integer OptTopInteger(lua_State *L, lua_Integer current) {
#if CELLUA_LUAJIT
  if (!lua_isnoneornil(L, -1) && !lua_isnumber(L, -1)) RaiseTopArgError(L);
#endif
  return luaL_optinteger(L, -1, current);
}

// Table items: array items raw, named fields through the ordinary lookup. A
// nil item leaves the member as it was; each item is popped before the next
// is fetched, so `table` may be a stack-top position made absolute.
static lua_Integer ReadItem(lua_State *L, lua_Integer current) {
  const lua_Integer value = OptTopInteger(L, current);
  lua_pop(L, 1);
  return value;
}

static void ReadArrayShort(lua_State *L, int table, int i, SHORT *member) {
  lua_rawgeti(L, table, i);
  *member = (SHORT)ReadItem(L, *member);
}

static void ReadFieldShort(lua_State *L, int table, const char *name, SHORT *member) {
  lua_getfield(L, table, name);
  *member = (SHORT)ReadItem(L, *member);
}

// The numbers forms read the positions after n; a stack-top position has
// none that belong to the value, so there a number counts as any other value.
static bool IsNumbersForm(lua_State *L, int n) { return n > 0 && lua_type(L, n) == LUA_TNUMBER; }

int ReadCoord(lua_State *L, int n, COORD *coord) {
  if (IsNumbersForm(L, n)) {
    coord->X = (SHORT)luaL_checkinteger(L, n);
    coord->Y = (SHORT)luaL_checkinteger(L, n + 1);
    return 2;
  }
  if (lua_type(L, n) == LUA_TTABLE) {
    const int t = AbsoluteIndex(L, n);
    ReadArrayShort(L, t, 1, &coord->X);
    ReadArrayShort(L, t, 2, &coord->Y);
    ReadFieldShort(L, t, "X", &coord->X);
    ReadFieldShort(L, t, "Y", &coord->Y);
  }
  return 1;
}

int ReadSmallRect(lua_State *L, int n, SMALL_RECT *rect) {
  SHORT *members[4] = {&rect->Left, &rect->Top, &rect->Right, &rect->Bottom};
  static const char *const names[4] = {"Left", "Top", "Right", "Bottom"};
  if (IsNumbersForm(L, n)) {
    for (int i = 0; i < 4; i++) *members[i] = (SHORT)luaL_checkinteger(L, n + i);
    return 4;
  }
  if (lua_type(L, n) == LUA_TTABLE) {
    const int t = AbsoluteIndex(L, n);
    for (int i = 0; i < 4; i++) ReadArrayShort(L, t, i + 1, members[i]);
    for (int i = 0; i < 4; i++) ReadFieldShort(L, t, names[i], members[i]);
  }
  return 1;
}

// Only the low byte of the character word is ever written.
static void SetCellChar(CHAR_INFO *cell, lua_Integer value) { cell->Char.AsciiChar = (CHAR)value; }
static lua_Integer CellChar(const CHAR_INFO *cell) { return (unsigned char)cell->Char.AsciiChar; }

int ReadCharInfo(lua_State *L, int n, CHAR_INFO *cell) {
  if (IsNumbersForm(L, n)) {
    SetCellChar(cell, luaL_checkinteger(L, n));
    cell->Attributes = (WORD)luaL_checkinteger(L, n + 1);
    return 2;
  }
  switch (lua_type(L, n)) {
    case LUA_TSTRING: {
      size_t len = 0;
      const char *s = lua_tolstring(L, n, &len);
      if (len >= 1) SetCellChar(cell, (unsigned char)s[0]);
      if (len >= 2) cell->Attributes = (unsigned char)s[1];
      break;
    }
    case LUA_TTABLE: {
      const int t = AbsoluteIndex(L, n);
      lua_rawgeti(L, t, 1);
      SetCellChar(cell, ReadItem(L, CellChar(cell)));
      lua_rawgeti(L, t, 2);
      cell->Attributes = (WORD)ReadItem(L, cell->Attributes);
      lua_getfield(L, t, "Char");
      SetCellChar(cell, ReadItem(L, CellChar(cell)));
      lua_getfield(L, t, "Attrib");
      cell->Attributes = (WORD)ReadItem(L, cell->Attributes);
      break;
    }
  }
  return 1;
}

// The first byte of a string argument, 0 for the empty string.
static unsigned char FirstByte(lua_State *L, int n) { return (unsigned char)lua_tostring(L, n)[0]; }

CHAR ReadCharArg(lua_State *L) {
  switch (lua_type(L, 2)) {
    case LUA_TNUMBER:
      return (CHAR)lua_tointeger(L, 2);
    case LUA_TSTRING:
      return (CHAR)FirstByte(L, 2);
    default:
      return 0;
  }
}

WORD ReadAttributeArg(lua_State *L) {
  switch (lua_type(L, 2)) {
    case LUA_TNUMBER:
      return (WORD)lua_tointeger(L, 2);
    case LUA_TSTRING:
      return FirstByte(L, 2);
    default:
      return 0;
  }
}

static void SetIntegerField(lua_State *L, const char *name, SHORT value) {
  lua_pushinteger(L, value);
  lua_setfield(L, -2, name);
}

void PushCoord(lua_State *L, COORD coord) {
  lua_createtable(L, 0, 2);
  SetIntegerField(L, "X", coord.X);
  SetIntegerField(L, "Y", coord.Y);
}

void PushSmallRect(lua_State *L, SMALL_RECT rect) {
  lua_createtable(L, 0, 4);
  SetIntegerField(L, "Left", rect.Left);
  SetIntegerField(L, "Top", rect.Top);
  SetIntegerField(L, "Right", rect.Right);
  SetIntegerField(L, "Bottom", rect.Bottom);
}

// Lua keeps one metatable for all light userdata, so setting it on any one
// (here a null one) gives it to every handle the state will ever hold.
void CreateHandleMetatable(lua_State *L) {
  lua_pushlightuserdata(L, NULL);
  luaL_newmetatable(L, HandleTypeName);
  lua_pushstring(L, HandleTypeName);
  lua_setfield(L, -2, "__type");
  lua_pushcfunction(L, HandleToString);
  lua_setfield(L, -2, "__tostring");
  lua_setmetatable(L, -2);
  lua_pop(L, 1);
}
