// The script host: process-wide run state, the standard handles and timer
// origin, the host's console writers and the input pump.
#pragma once

#include <stdint.h>

#include "platform/platform.h"

extern "C" {
#include <lua.h>
}

enum { Running = 0, Paused = 1, Quitting = 2 };

extern int RunState;
extern HANDLE StdOutHandle;
extern HANDLE StdInHandle;
extern int64_t TimerFrequency;
extern int64_t TimerStart;

int ConsolePrintf(const char *format, ...);
int DebugConsolePrintf(const char *format, ...);
void ReportScriptError(lua_State *L, const char *format);
void PumpInputEvents(lua_State *L);
