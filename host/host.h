// The script host: process-wide run state, the standard handles and timer
// origin, the host's console writers and the input pump.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include "platform/platform.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

enum { Running = 0, Paused = 1, Quitting = 2 };

extern int RunState;
extern HANDLE StdOutHandle;
extern HANDLE StdInHandle;
extern int64_t TimerFrequency;
extern int64_t TimerStart;
// The low word of the last mouse button state the pump saw (input.cpp).
extern WORD LastButtonState;
// Set by the frame loop: its last look found no Update function, so the
// pump waits for input rather than return to nothing (input.cpp).
extern bool UpdateMissing;

// The options before the script path (options.cpp). Ends the process after
// --help and --version (status 0) and on a bad option (status 1); otherwise
// returns the index of the script path in argv, argc when there is none.
int ReadCommandLine(int argc, char **argv);
void WriteUsage(FILE *stream);

int ConsolePrintf(const char *format, ...);
int DebugConsolePrintf(const char *format, ...);
void ReportScriptError(lua_State *L, const char *format);
// The print, warning and debugprint globals, and the handler Lua calls on an
// error outside every protected call (output.cpp).
void RegisterPrintFunctions(lua_State *L);
int PanicHandler(lua_State *L);
void PumpInputEvents(lua_State *L);

// Run control and timing (runcontrol.cpp). Sleep and GetLastError are
// kernel32 names, so their script functions carry the prefix Script.
int Quit(lua_State *L);
int Pause(lua_State *L);
int ScriptSleep(lua_State *L);
int GetMillis(lua_State *L);
int ScriptGetLastError(lua_State *L);

// The registration list: 51 rows of global name and function, in order,
// then a row whose name is null (registration.cpp).
extern const luaL_Reg ConsoleFunctions[];
void RegisterFunctions(lua_State *L);
