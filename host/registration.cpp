// The console functions as script globals, in registration order.
#include "console/console.h"
#include "host/host.h"

// One row a line, each with its number in the list; kept unaligned so
// adding a row changes no other line.
// clang-format off
const luaL_Reg ConsoleFunctions[] = {
    {"Quit", Quit}, // 1
    {"Pause", Pause}, // 2
    {"Sleep", ScriptSleep}, // 3
    {"GetMillis", GetMillis}, // 4
    {"GetLastError", ScriptGetLastError}, // 5
    {NULL, NULL},
};
// clang-format on

// The caller has pushed the table that receives the functions.
void RegisterFunctions(lua_State *L) {
  for (const luaL_Reg *row = ConsoleFunctions; row->name; row++) {
    lua_pushstring(L, row->name);
    lua_pushcfunction(L, row->func);
    lua_settable(L, -3);
  }
}
