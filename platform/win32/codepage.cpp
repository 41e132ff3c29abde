#define CELLUA_CODEPAGE_REAL_NAMES
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/platform.h"

static UINT InputCodePage, OutputCodePage;

static void RestoreCodePages(void) {
  SetConsoleCP(InputCodePage);
  SetConsoleOutputCP(OutputCodePage);
}

static void ApplyCodePage(void) {
  const char *text = getenv("CELLUA_CODEPAGE");
  if (!text || !*text || strcmp(text, "437") == 0) return;
  if (strcmp(text, "65001") != 0) {
    fprintf(stderr, "cellua: the code page must be 437 or 65001 (got '%s')\n", text);
    exit(1);
  }
  InputCodePage = GetConsoleCP();
  OutputCodePage = GetConsoleOutputCP();
  if (InputCodePage == 0 || OutputCodePage == 0) return;  // no console
  SetConsoleCP(CP_UTF8);
  SetConsoleOutputCP(CP_UTF8);
  atexit(RestoreCodePages);
}

HANDLE WINAPI StdHandleInCodePage(DWORD which) {
  static bool applied = false;
  if (!applied) {
    applied = true;
    ApplyCodePage();
  }
  return GetStdHandle(which);
}
