// The count of pending console input, made to see typed keys under Wine.
// Wine's console reads its terminal only for a wait or a read on the input
// handle, so a program that polls the count never sees a typed key (and the
// terminal echoes it). A zero-time wait first lets it read; on Windows the
// wait only tests whether input is there. Included after <windows.h>.
#pragma once

BOOL WINAPI CountConsoleInputEvents(HANDLE input, LPDWORD count);

#ifndef CELLUA_INPUT_REAL_NAMES
#define GetNumberOfConsoleInputEvents CountConsoleInputEvents
#endif
