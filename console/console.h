// The script-visible console functions, one group per source. Each C
// function is named as its global, except where <windows.h> already declares
// that name (CloseHandle, GetCursorInfo): those carry the prefix Script.
#pragma once

extern "C" {
#include <lua.h>
}

// Cell buffer (cellbuffer.cpp; the buffer type is in cellbuffer.h).
int NewCharInfoBuffer(lua_State *L);
int ReadOutput(lua_State *L);
int WriteOutput(lua_State *L);

// Direct cell access and scrolling (cells.cpp).
int ReadOutputCharacter(lua_State *L);
int ReadOutputAttribute(lua_State *L);
int WriteOutputCharacter(lua_State *L);
int WriteOutputAttribute(lua_State *L);
int FillOutputCharacter(lua_State *L);
int FillOutputAttribute(lua_State *L);
int ScrollScreenBuffer(lua_State *L);

// Screen-buffer information and palette (info.cpp).
int GetScreenBufferInfo(lua_State *L);
int GetScreenBufferInfoEx(lua_State *L);
int GetScreenBufferSize(lua_State *L);
int GetCursorPosition(lua_State *L);
int GetTextAttribute(lua_State *L);
int GetScreenBufferRect(lua_State *L);
int GetPopupAttributes(lua_State *L);
int GetFullscreenSupported(lua_State *L);
int GetColor(lua_State *L);
int SetScreenBufferInfoEx(lua_State *L);
int SetColor(lua_State *L);

// Cursor, window, font, history and selection (cursor.cpp).
int GetLargestWindowSize(lua_State *L);
int ScriptGetCursorInfo(lua_State *L);
int GetCursorSize(lua_State *L);
int GetCursorVisible(lua_State *L);
int GetCurrentFont(lua_State *L);
int GetHistoryInfo(lua_State *L);
int SetHistoryInfo(lua_State *L);
int GetSelectionInfo(lua_State *L);
int SetScreenBufferSize(lua_State *L);
int SetCursorPosition(lua_State *L);
int SetCursorInfo(lua_State *L);
int SetCursorSize(lua_State *L);
int SetCursorVisible(lua_State *L);
int SetWindowInfo(lua_State *L);
int SetTextAttribute(lua_State *L);

// Handles, titles, modes and raw text (handles.cpp).
int ScriptCloseHandle(lua_State *L);
int SetActiveScreenBuffer(lua_State *L);
int GetTitle(lua_State *L);
int GetOriginalTitle(lua_State *L);
int SetTitle(lua_State *L);
int CreateScreenBuffer(lua_State *L);
int GetMode(lua_State *L);
int SetMode(lua_State *L);
int Read(lua_State *L);
int Write(lua_State *L);
