// The host's own text: the formatted console writers, the printing globals,
// the panic handler and the reports of failed script calls. Each kind of
// output sets its own colour first and leaves it set.
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "host/host.h"

HANDLE StdOutHandle = NULL;

enum {
  PrintAttribute = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE | FOREGROUND_INTENSITY,
  WarningAttribute = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_INTENSITY,
  PanicAttribute = FOREGROUND_RED | FOREGROUND_BLUE | FOREGROUND_INTENSITY,
  ErrorAttribute = FOREGROUND_RED | FOREGROUND_INTENSITY,
};

// Formatted text is cut to what fits in the buffer; the write stops at the
// first zero byte.
enum { FormatBufferSize = 4096 };

static void WriteText(const char *text) {
  DWORD written = 0;
  WriteConsoleA(StdOutHandle, text, (DWORD)strlen(text), &written, NULL);
}

static void WriteDebuggerAndText(const char *text) {
  OutputDebugStringA(text);
  WriteText(text);
}

// Gives what vsnprintf gives: the length of the whole text, cut or not.
static int WriteFormatted(void (*write)(const char *text), const char *format, va_list args) {
  char text[FormatBufferSize];
  const int result = vsnprintf(text, sizeof text, format, args);
  write(text);
  return result;
}

int ConsolePrintf(const char *format, ...) {
  va_list args;
  va_start(args, format);
  const int result = WriteFormatted(WriteText, format, args);
  va_end(args);
  return result;
}

int DebugConsolePrintf(const char *format, ...) {
  va_list args;
  va_start(args, format);
  const int result = WriteFormatted(WriteDebuggerAndText, format, args);
  va_end(args);
  return result;
}

// Every report is also kept, as the console showed it, for the end of the
// run (a full-screen script covers it at once).
static void KeepReport(const char *format, const char *message) {
  char text[FormatBufferSize];
  snprintf(text, sizeof text, format, message);
  KeepErrorReport(text);
}

static void ConsoleWrite(const char *text) { ConsolePrintf("%s", text); }
static void DebuggerWrite(const char *text) { OutputDebugStringA(text); }

// One pass over the arguments: each through the global tostring as it is
// now, separated by tabs, then a line break.
static void PrintPass(lua_State *L, void (*write)(const char *text)) {
  const int count = lua_gettop(L);
  lua_getfield(L, LUA_GLOBALSINDEX, "tostring");
  for (int i = 1; i <= count; i++) {
    lua_pushvalue(L, -1);
    lua_pushvalue(L, i);
    lua_call(L, 1, 1);
    const char *piece = lua_tolstring(L, -1, NULL);
    if (piece == NULL) luaL_error(L, LUA_QL("tostring") " must return a string to " LUA_QL("print"));
    if (i > 1) write("\t");
    write(piece);
    lua_pop(L, 1);
  }
  write("\n");
  lua_pop(L, 1);
}

static int PrintToConsole(lua_State *L) {
  PrintPass(L, ConsoleWrite);
  return 0;
}

static int PrintToDebugger(lua_State *L) {
  PrintPass(L, DebuggerWrite);
  return 0;
}

static int Print(lua_State *L) {
  SetConsoleTextAttribute(StdOutHandle, PrintAttribute);
  return PrintToConsole(L);
}

static int Warning(lua_State *L) {
  SetConsoleTextAttribute(StdOutHandle, WarningAttribute);
  PrintToDebugger(L);
  return PrintToConsole(L);
}

static const luaL_Reg PrintFunctions[] = {
    {"print", Print},
    {"warning", Warning},
    {"debugprint", PrintToDebugger},
    {NULL, NULL},
};

void RegisterPrintFunctions(lua_State *L) {
  for (const luaL_Reg *row = PrintFunctions; row->name; row++) {
    lua_pushcfunction(L, row->func);
    lua_setfield(L, LUA_GLOBALSINDEX, row->name);
  }
}

// An error raised while the handler prints (a tostring that fails) comes
// back here through the Lua library; printing again would recurse without
// end, so the nested call returns and the library ends the process.
int PanicHandler(lua_State *L) {
  static bool panicking = false;
  if (panicking) return 0;
  panicking = true;
  SetConsoleTextAttribute(StdOutHandle, PanicAttribute);
  PrintToDebugger(L);
  PrintToConsole(L);
  const char *message = lua_tolstring(L, -1, NULL);
  KeepReport("%s\n", message ? message : "(null)");
  return 0;
}

// An error value without a string form (a table, say) shows as "(null)",
// spelt out here because "%s" is undefined for a null pointer.
void ReportScriptError(lua_State *L, const char *format) {
  const char *message = lua_tolstring(L, -1, NULL);
  if (message == NULL) message = "(null)";
  SetConsoleTextAttribute(StdOutHandle, ErrorAttribute);
  DebugConsolePrintf(format, message);
  KeepReport(format, message);
  lua_pop(L, 1);
}
