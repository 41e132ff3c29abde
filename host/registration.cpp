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
    {"NewCharInfoBuffer", NewCharInfoBuffer}, // 6
    {"ReadOutput", ReadOutput}, // 8
    {"WriteOutput", WriteOutput}, // 9
    {"ReadOutputCharacter", ReadOutputCharacter}, // 10
    {"ReadOutputAttribute", ReadOutputAttribute}, // 11
    {"WriteOutputCharacter", WriteOutputCharacter}, // 12
    {"WriteOutputAttribute", WriteOutputAttribute}, // 13
    {"FillOutputCharacter", FillOutputCharacter}, // 14
    {"FillOutputAttribute", FillOutputAttribute}, // 15
    {"ScrollScreenBuffer", ScrollScreenBuffer}, // 41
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
