// The console code page that --codepage (CELLUA_CODEPAGE) asks for, set by
// the first GetStdHandle as the POSIX console sets its own: 65001 makes the
// console's code pages UTF-8, as `chcp 65001` does, and the code pages the
// console had come back at exit. Included after <windows.h>.
#pragma once

HANDLE WINAPI StdHandleInCodePage(DWORD which);

#ifndef CELLUA_CODEPAGE_REAL_NAMES
#define GetStdHandle StdHandleInCodePage
#endif
