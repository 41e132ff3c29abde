// How console handles, coordinates, rectangles, cells, characters and
// attributes cross between Lua and the console.
#pragma once

#include "platform/platform.h"

extern "C" {
#include <lua.h>
}

void *TestUserdata(lua_State *L, int n, const char *name);
HANDLE CheckHandle(lua_State *L);
void PushHandle(lua_State *L, HANDLE h);
int HandleToString(lua_State *L);

// luaL_optinteger on the value at the stack top: an error names position -1.
lua_Integer OptTopInteger(lua_State *L, lua_Integer current);

int ReadCoord(lua_State *L, int n, COORD *coord);
int ReadSmallRect(lua_State *L, int n, SMALL_RECT *rect);
int ReadCharInfo(lua_State *L, int n, CHAR_INFO *cell);
CHAR ReadCharArg(lua_State *L);
WORD ReadAttributeArg(lua_State *L);

void PushCoord(lua_State *L, COORD coord);
void PushSmallRect(lua_State *L, SMALL_RECT rect);

// Installs the HANDLE metatable for every light userdata.
void CreateHandleMetatable(lua_State *L);
