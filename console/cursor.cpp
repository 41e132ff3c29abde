// Cursor, window, buffer size, text attribute, font, command history and
// selection.
#include "console/console.h"
#include "console/values.h"

extern "C" {
#include <lauxlib.h>
}

static void SetUnsignedField(lua_State *L, const char *name, DWORD value) {
  lua_pushnumber(L, lua_Number(value));
  lua_setfield(L, -2, name);
}

int GetLargestWindowSize(lua_State *L) {
  COORD size = GetLargestConsoleWindowSize(CheckHandle(L));
  lua_pushinteger(L, size.X);
  lua_pushinteger(L, size.Y);
  return 2;
}

int ScriptGetCursorInfo(lua_State *L) {
  CONSOLE_CURSOR_INFO cursor;
  if (!GetConsoleCursorInfo(CheckHandle(L), &cursor)) return 0;
  lua_pushinteger(L, int(cursor.dwSize));
  lua_pushboolean(L, cursor.bVisible);
  return 2;
}

int GetCursorSize(lua_State *L) {
  CONSOLE_CURSOR_INFO cursor;
  if (!GetConsoleCursorInfo(CheckHandle(L), &cursor)) return 0;
  lua_pushinteger(L, int(cursor.dwSize));
  return 1;
}

int GetCursorVisible(lua_State *L) {
  CONSOLE_CURSOR_INFO cursor;
  if (!GetConsoleCursorInfo(CheckHandle(L), &cursor)) return 0;
  lua_pushboolean(L, cursor.bVisible);
  return 1;
}

int GetCurrentFont(lua_State *L) {
  HANDLE h = CheckHandle(L);
  CONSOLE_FONT_INFO font;
  if (!GetCurrentConsoleFont(h, lua_toboolean(L, 2), &font)) return 0;
  lua_createtable(L, 0, 2);
  SetUnsignedField(L, "Font", font.nFont);
  PushCoord(L, font.dwFontSize);
  lua_setfield(L, -2, "Size");
  return 1;
}

static BOOL ReadHistory(CONSOLE_HISTORY_INFO *history) {
  history->cbSize = sizeof *history;
  return GetConsoleHistoryInfo(history);
}

int GetHistoryInfo(lua_State *L) {
  CONSOLE_HISTORY_INFO history;
  if (!ReadHistory(&history)) return 0;
  lua_createtable(L, 0, 3);
  SetUnsignedField(L, "HistoryBufferSize", history.HistoryBufferSize);
  SetUnsignedField(L, "NumberOfHistoryBuffers", history.NumberOfHistoryBuffers);
  SetUnsignedField(L, "Flags", history.dwFlags);
  return 1;
}

static UINT ReadHistoryField(lua_State *L, const char *name, UINT current) {
  lua_getfield(L, 1, name);
  UINT value = UINT(OptTopInteger(L, current));
  lua_pop(L, 1);
  return value;
}

int SetHistoryInfo(lua_State *L) {
  CONSOLE_HISTORY_INFO history;
  if (!ReadHistory(&history)) return 0;
  if (lua_istable(L, 1)) {
    history.HistoryBufferSize = ReadHistoryField(L, "HistoryBufferSize", history.HistoryBufferSize);
    history.NumberOfHistoryBuffers =
        ReadHistoryField(L, "NumberOfHistoryBuffers", history.NumberOfHistoryBuffers);
    history.dwFlags = ReadHistoryField(L, "Flags", history.dwFlags);
  }
  lua_pushboolean(L, SetConsoleHistoryInfo(&history));
  return 1;
}

int GetSelectionInfo(lua_State *L) {
  CONSOLE_SELECTION_INFO selection;
  if (!GetConsoleSelectionInfo(&selection)) return 0;
  lua_createtable(L, 0, 3);
  lua_pushinteger(L, int(selection.dwFlags));
  lua_setfield(L, -2, "Flags");
  PushCoord(L, selection.dwSelectionAnchor);
  lua_setfield(L, -2, "SelectionAnchor");
  PushSmallRect(L, selection.srSelection);
  lua_setfield(L, -2, "Selection");
  return 1;
}

int SetScreenBufferSize(lua_State *L) {
  HANDLE h = CheckHandle(L);
  COORD size = {0, 0};
  ReadCoord(L, 2, &size);
  lua_pushboolean(L, SetConsoleScreenBufferSize(h, size));
  return 1;
}

int SetCursorPosition(lua_State *L) {
  HANDLE h = CheckHandle(L);
  COORD position = {0, 0};
  ReadCoord(L, 2, &position);
  lua_pushboolean(L, SetConsoleCursorPosition(h, position));
  return 1;
}

int SetCursorInfo(lua_State *L) {
  HANDLE h = CheckHandle(L);
  CONSOLE_CURSOR_INFO cursor;
  if (!GetConsoleCursorInfo(h, &cursor)) return 0;
  if (lua_istable(L, 2)) {
    lua_getfield(L, 2, "Size");
    if (lua_isnumber(L, -1)) cursor.dwSize = DWORD(lua_tointeger(L, -1));
    lua_pop(L, 1);
    lua_getfield(L, 2, "Visible");
    if (lua_isboolean(L, -1)) cursor.bVisible = lua_toboolean(L, -1);
    lua_pop(L, 1);
  } else {
    if (lua_isnumber(L, 2)) cursor.dwSize = DWORD(lua_tointeger(L, 2));
    if (lua_isboolean(L, 3)) cursor.bVisible = lua_toboolean(L, 3);
  }
  lua_pushboolean(L, SetConsoleCursorInfo(h, &cursor));
  return 1;
}

// The record that SetCursorSize and SetCursorVisible change: the current
// one, or a visible cursor of size 25 when it cannot be read (the write to
// the same handle then fails too).
static CONSOLE_CURSOR_INFO FetchCursor(HANDLE h) {
  CONSOLE_CURSOR_INFO cursor;
  if (!GetConsoleCursorInfo(h, &cursor)) cursor = {25, TRUE};
  return cursor;
}

int SetCursorSize(lua_State *L) {
  HANDLE h = CheckHandle(L);
  CONSOLE_CURSOR_INFO cursor = FetchCursor(h);
  cursor.dwSize = DWORD(luaL_checkinteger(L, 2));
  lua_pushboolean(L, SetConsoleCursorInfo(h, &cursor));
  return 1;
}

int SetCursorVisible(lua_State *L) {
  HANDLE h = CheckHandle(L);
  CONSOLE_CURSOR_INFO cursor = FetchCursor(h);
  cursor.bVisible = lua_toboolean(L, 2);
  lua_pushboolean(L, SetConsoleCursorInfo(h, &cursor));
  return 1;
}

int SetWindowInfo(lua_State *L) {
  HANDLE h = CheckHandle(L);
  BOOL absolute = lua_toboolean(L, 2);
  SMALL_RECT window = {0, 0, 0, 0};
  ReadSmallRect(L, 3, &window);
  lua_pushboolean(L, SetConsoleWindowInfo(h, absolute, &window));
  return 1;
}

int SetTextAttribute(lua_State *L) {
  HANDLE h = CheckHandle(L);
  lua_pushboolean(L, SetConsoleTextAttribute(h, ReadAttributeArg(L)));
  return 1;
}
