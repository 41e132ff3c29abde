// Console operations that not every Windows console offers: the extended
// screen-buffer and font calls that old Windows versions lack, and the
// history and selection calls that Wine does not export. A static import of
// a missing one would stop the process before main, so these names resolve
// at run time instead; a missing operation fails with
// ERROR_CALL_NOT_IMPLEMENTED. Included after <windows.h>, whose declarations
// keep the real names.
#pragma once

BOOL WINAPI OptionalGetConsoleScreenBufferInfoEx(HANDLE output, PCONSOLE_SCREEN_BUFFER_INFOEX info);
BOOL WINAPI OptionalSetConsoleScreenBufferInfoEx(HANDLE output, PCONSOLE_SCREEN_BUFFER_INFOEX info);
BOOL WINAPI OptionalGetCurrentConsoleFont(HANDLE output, BOOL maximum_window, PCONSOLE_FONT_INFO info);
BOOL WINAPI OptionalGetConsoleHistoryInfo(PCONSOLE_HISTORY_INFO info);
BOOL WINAPI OptionalSetConsoleHistoryInfo(PCONSOLE_HISTORY_INFO info);
BOOL WINAPI OptionalGetConsoleSelectionInfo(PCONSOLE_SELECTION_INFO info);
DWORD WINAPI OptionalGetConsoleOriginalTitleA(LPSTR title, DWORD size);

#ifndef CELLUA_OPTIONAL_REAL_NAMES
#define GetConsoleScreenBufferInfoEx OptionalGetConsoleScreenBufferInfoEx
#define SetConsoleScreenBufferInfoEx OptionalSetConsoleScreenBufferInfoEx
#define GetCurrentConsoleFont OptionalGetCurrentConsoleFont
#define GetConsoleHistoryInfo OptionalGetConsoleHistoryInfo
#define SetConsoleHistoryInfo OptionalSetConsoleHistoryInfo
#define GetConsoleSelectionInfo OptionalGetConsoleSelectionInfo
#define GetConsoleOriginalTitleA OptionalGetConsoleOriginalTitleA
#endif
