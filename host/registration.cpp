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
    {"CloseHandle", ScriptCloseHandle}, // 7
    {"ReadOutput", ReadOutput}, // 8
    {"WriteOutput", WriteOutput}, // 9
    {"ReadOutputCharacter", ReadOutputCharacter}, // 10
    {"ReadOutputAttribute", ReadOutputAttribute}, // 11
    {"WriteOutputCharacter", WriteOutputCharacter}, // 12
    {"WriteOutputAttribute", WriteOutputAttribute}, // 13
    {"FillOutputCharacter", FillOutputCharacter}, // 14
    {"FillOutputAttribute", FillOutputAttribute}, // 15
    {"GetScreenBufferInfo", GetScreenBufferInfo}, // 16
    {"GetScreenBufferInfoEx", GetScreenBufferInfoEx}, // 17
    {"GetScreenBufferSize", GetScreenBufferSize}, // 18
    {"GetCursorPosition", GetCursorPosition}, // 19
    {"GetTextAttribute", GetTextAttribute}, // 20
    {"GetScreenBufferRect", GetScreenBufferRect}, // 21
    {"GetPopupAttributes", GetPopupAttributes}, // 22
    {"GetFullscreenSupported", GetFullscreenSupported}, // 23
    {"GetColor", GetColor}, // 24
    {"SetScreenBufferInfoEx", SetScreenBufferInfoEx}, // 25
    {"SetColor", SetColor}, // 26
    {"GetLargestWindowSize", GetLargestWindowSize}, // 27
    {"GetCursorInfo", ScriptGetCursorInfo}, // 28
    {"GetCursorSize", GetCursorSize}, // 29
    {"GetCursorVisible", GetCursorVisible}, // 30
    {"GetCurrentFont", GetCurrentFont}, // 31
    {"GetHistoryInfo", GetHistoryInfo}, // 32
    {"SetHistoryInfo", SetHistoryInfo}, // 33
    {"GetSelectionInfo", GetSelectionInfo}, // 34
    {"SetActiveScreenBuffer", SetActiveScreenBuffer}, // 35
    {"SetScreenBufferSize", SetScreenBufferSize}, // 36
    {"SetCursorPosition", SetCursorPosition}, // 37
    {"SetCursorInfo", SetCursorInfo}, // 38
    {"SetCursorSize", SetCursorSize}, // 39
    {"SetCursorVisible", SetCursorVisible}, // 40
    {"ScrollScreenBuffer", ScrollScreenBuffer}, // 41
    {"SetWindowInfo", SetWindowInfo}, // 42
    {"SetTextAttribute", SetTextAttribute}, // 43
    {"GetTitle", GetTitle}, // 44
    {"GetOriginalTitle", GetOriginalTitle}, // 45
    {"SetTitle", SetTitle}, // 46
    {"CreateScreenBuffer", CreateScreenBuffer}, // 47
    {"GetMode", GetMode}, // 48
    {"Read", Read}, // 49
    {"SetMode", SetMode}, // 50
    {"Write", Write}, // 51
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
