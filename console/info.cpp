// Screen-buffer information and the 16-colour palette.
#include <stdio.h>
#include <string.h>

#include "console/console.h"
#include "console/values.h"

extern "C" {
#include <lauxlib.h>
}

static BOOL ReadInfo(HANDLE h, CONSOLE_SCREEN_BUFFER_INFO *info) {
  memset(info, 0, sizeof *info);
  return GetConsoleScreenBufferInfo(h, info);
}

static BOOL ReadInfoEx(HANDLE h, CONSOLE_SCREEN_BUFFER_INFOEX *info) {
  memset(info, 0, sizeof *info);
  info->cbSize = sizeof *info;
  return GetConsoleScreenBufferInfoEx(h, info);
}

static bool IsPaletteIndex(lua_Integer index) { return index >= 0 && index < 16; }

static lua_Integer Clamp255(lua_Integer v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// A #rrggbb text as sscanf reads it: each two-digit number that scans
// replaces its component, up to the first that does not.
static void ScanTextColor(const char *text, lua_Integer rgb[3]) {
  unsigned int scanned[3];
  int n = sscanf(text, "#%02x%02x%02x", &scanned[0], &scanned[1], &scanned[2]);
  for (int i = 0; i < n; i++) rgb[i] = static_cast<int>(scanned[i]);
}

static void ReadComponent(lua_State *L, lua_Integer *component) {
  if (lua_isnumber(L, -1)) *component = lua_tointeger(L, -1);
  lua_pop(L, 1);
}

// The colour form at `position` (a text, a table, or three numbers), from
// the colour word `current`.
static COLORREF ReadColor(lua_State *L, int position, COLORREF current) {
  lua_Integer rgb[3] = {lua_Integer(current & 0xFF), lua_Integer((current >> 8) & 0xFF),
                        lua_Integer((current >> 16) & 0xFF)};
  static const char *const fields[3] = {"R", "G", "B"};
  if (position < 0) position = lua_gettop(L) + 1 + position;
  int type = lua_type(L, position);
  if (type == LUA_TSTRING) {
    ScanTextColor(lua_tostring(L, position), rgb);
  } else if (type == LUA_TTABLE) {
    for (int i = 0; i < 3; i++) {
      lua_rawgeti(L, position, i + 1);
      ReadComponent(L, &rgb[i]);
    }
    for (int i = 0; i < 3; i++) {
      lua_getfield(L, position, fields[i]);
      ReadComponent(L, &rgb[i]);
    }
  } else if (position + 2 <= lua_gettop(L)) {
    for (int i = 0; i < 3; i++) rgb[i] = luaL_checkinteger(L, position + i);
  }
  return COLORREF(Clamp255(rgb[0]) | Clamp255(rgb[1]) << 8 | Clamp255(rgb[2]) << 16);
}

// Applies every entry of the palette table at `table` whose key is a
// number 0..15; other keys are skipped.
static void WalkPalette(lua_State *L, int table, COLORREF colors[16]) {
  lua_pushnil(L);
  while (lua_next(L, table)) {
    if (lua_isnumber(L, -2)) {
      lua_Integer index = lua_tointeger(L, -2);  // converts a copy: the key stays as it is
      if (IsPaletteIndex(index)) colors[index] = ReadColor(L, -1, colors[index]);
    }
    lua_pop(L, 1);
  }
}

static void PushColor(lua_State *L, COLORREF color) {
  lua_createtable(L, 3, 0);
  for (int i = 0; i < 3; i++) {
    lua_pushinteger(L, (color >> (8 * i)) & 0xFF);
    lua_rawseti(L, -2, i + 1);
  }
}

static void PushPalette(lua_State *L, const COLORREF colors[16]) {
  lua_createtable(L, 15, 1);
  for (int i = 0; i < 16; i++) {
    PushColor(L, colors[i]);
    lua_rawseti(L, -2, i);
  }
}

// The five fields that both information tables hold, into the table on top.
static void SetBasicFields(lua_State *L, COORD size, COORD cursor, WORD attributes, SMALL_RECT window,
                           COORD maximum) {
  PushCoord(L, size);
  lua_setfield(L, -2, "Size");
  PushCoord(L, cursor);
  lua_setfield(L, -2, "CursorPosition");
  lua_pushinteger(L, attributes);
  lua_setfield(L, -2, "Attributes");
  PushSmallRect(L, window);
  lua_setfield(L, -2, "Window");
  PushCoord(L, maximum);
  lua_setfield(L, -2, "MaximumWindowSize");
}

int GetScreenBufferInfo(lua_State *L) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!ReadInfo(CheckHandle(L), &info)) return 0;
  lua_createtable(L, 0, 5);
  SetBasicFields(L, info.dwSize, info.dwCursorPosition, info.wAttributes, info.srWindow,
                 info.dwMaximumWindowSize);
  return 1;
}

int GetScreenBufferInfoEx(lua_State *L) {
  CONSOLE_SCREEN_BUFFER_INFOEX info;
  if (!ReadInfoEx(CheckHandle(L), &info)) return 0;
  lua_createtable(L, 0, 8);
  SetBasicFields(L, info.dwSize, info.dwCursorPosition, info.wAttributes, info.srWindow,
                 info.dwMaximumWindowSize);
  lua_pushinteger(L, info.wPopupAttributes);
  lua_setfield(L, -2, "PopupAttributes");
  lua_pushboolean(L, info.bFullscreenSupported != 0);
  lua_setfield(L, -2, "FullscreenSupported");
  PushPalette(L, info.ColorTable);
  lua_setfield(L, -2, "ColorTable");
  return 1;
}

int GetScreenBufferSize(lua_State *L) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!ReadInfo(CheckHandle(L), &info)) return 0;
  lua_pushinteger(L, info.dwSize.X);
  lua_pushinteger(L, info.dwSize.Y);
  return 2;
}

int GetCursorPosition(lua_State *L) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!ReadInfo(CheckHandle(L), &info)) return 0;
  lua_pushinteger(L, info.dwCursorPosition.X);
  lua_pushinteger(L, info.dwCursorPosition.Y);
  return 2;
}

int GetTextAttribute(lua_State *L) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!ReadInfo(CheckHandle(L), &info)) return 0;
  lua_pushinteger(L, info.wAttributes);
  return 1;
}

int GetScreenBufferRect(lua_State *L) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!ReadInfo(CheckHandle(L), &info)) return 0;
  lua_pushinteger(L, info.srWindow.Left);
  lua_pushinteger(L, info.srWindow.Top);
  lua_pushinteger(L, info.srWindow.Right);
  lua_pushinteger(L, info.srWindow.Bottom);
  return 4;
}

int GetPopupAttributes(lua_State *L) {
  CONSOLE_SCREEN_BUFFER_INFOEX info;
  if (!ReadInfoEx(CheckHandle(L), &info)) return 0;
  lua_pushinteger(L, info.wPopupAttributes);
  return 1;
}

int GetFullscreenSupported(lua_State *L) {
  CONSOLE_SCREEN_BUFFER_INFOEX info;
  if (!ReadInfoEx(CheckHandle(L), &info)) return 0;
  lua_pushboolean(L, info.bFullscreenSupported != 0);
  return 1;
}

int GetColor(lua_State *L) {
  CONSOLE_SCREEN_BUFFER_INFOEX info;
  if (!ReadInfoEx(CheckHandle(L), &info)) return 0;
  if (!lua_isnumber(L, 2)) {
    PushPalette(L, info.ColorTable);
    return 1;
  }
  lua_Integer index = luaL_checkinteger(L, 2);
  if (!IsPaletteIndex(index)) return 0;
  COLORREF color = info.ColorTable[index];
  for (int i = 0; i < 3; i++) lua_pushinteger(L, (color >> (8 * i)) & 0xFF);
  return 3;
}

// A coordinate or rectangle field is read only in its table form: its value
// is alone on the stack top, with nothing after it for a numbers form.
static void ReadCoordField(lua_State *L, const char *name, COORD *coord) {
  lua_getfield(L, 2, name);
  if (lua_istable(L, -1)) ReadCoord(L, -1, coord);
  lua_pop(L, 1);
}

static void ReadRectField(lua_State *L, const char *name, SMALL_RECT *rect) {
  lua_getfield(L, 2, name);
  if (lua_istable(L, -1)) ReadSmallRect(L, -1, rect);
  lua_pop(L, 1);
}

static WORD ReadWordField(lua_State *L, const char *name, WORD current) {
  lua_getfield(L, 2, name);
  WORD value = WORD(OptTopInteger(L, current));
  lua_pop(L, 1);
  return value;
}

int SetScreenBufferInfoEx(lua_State *L) {
  HANDLE h = CheckHandle(L);
  CONSOLE_SCREEN_BUFFER_INFOEX info;
  if (!ReadInfoEx(h, &info)) return 0;
  ReadCoordField(L, "Size", &info.dwSize);
  ReadCoordField(L, "CursorPosition", &info.dwCursorPosition);
  info.wAttributes = ReadWordField(L, "Attributes", info.wAttributes);
  ReadRectField(L, "Window", &info.srWindow);
  ReadCoordField(L, "MaximumWindowSize", &info.dwMaximumWindowSize);
  info.wPopupAttributes = ReadWordField(L, "PopupAttributes", info.wPopupAttributes);
  lua_getfield(L, 2, "ColorTable");
  if (lua_istable(L, -1)) WalkPalette(L, lua_gettop(L), info.ColorTable);
  lua_pop(L, 1);
  lua_pushboolean(L, SetConsoleScreenBufferInfoEx(h, &info));
  return 1;
}

// The write takes the window's Right and Bottom as one past its edge, so
// they are raised by one to keep the window as it is.
int SetColor(lua_State *L) {
  HANDLE h = CheckHandle(L);
  CONSOLE_SCREEN_BUFFER_INFOEX info;
  if (!ReadInfoEx(h, &info)) return 0;
  if (lua_istable(L, 2)) {
    WalkPalette(L, 2, info.ColorTable);
  } else {
    lua_Integer index = luaL_checkinteger(L, 2);
    if (IsPaletteIndex(index)) info.ColorTable[index] = ReadColor(L, 3, info.ColorTable[index]);
  }
  info.srWindow.Right = SHORT(info.srWindow.Right + 1);
  info.srWindow.Bottom = SHORT(info.srWindow.Bottom + 1);
  lua_pushboolean(L, SetConsoleScreenBufferInfoEx(h, &info));
  return 1;
}
