// The executable: builds the script's environment, runs the main chunk with
// the further arguments, then the frame loop until the script quits.
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "console/cellbuffer.h"
#include "console/values.h"
#include "host/host.h"

extern "C" {
#include <lualib.h>
#if CELLUA_LUAJIT
#include <luajit.h>
#else
// lua-bitop.h declares this without C linkage.
int luaopen_bit(lua_State *L);
#endif
}

static const struct {
  const char *name;
  lua_CFunction open;
} Libraries[] = {
    {"", luaopen_base},
    {LUA_LOADLIBNAME, luaopen_package},
    {LUA_TABLIBNAME, luaopen_table},
    {LUA_STRLIBNAME, luaopen_string},
    {LUA_MATHLIBNAME, luaopen_math},
    {LUA_DBLIBNAME, luaopen_debug},
    {"bit", luaopen_bit},
    {NULL, NULL},
};

// Both bit libraries read a number as its low 32 bits, rounding to the nearest
// integer: adding 2^52 + 2^51 leaves exactly those bits at the bottom.
static uint32_t BitOperand(lua_Number n) {
  const double shifted = n + 6755399441055744.0;
  uint64_t bits;
  memcpy(&bits, &shifted, sizeof bits);
  return (uint32_t)bits;
}

// bit.tohex gives at most eight digits, upper case for a negative count, as
// LuaBitOp 1.0.2 does; the count is clamped to -8..8 before the engine's own
// function sees it. LuaBitOp negates a negative count, which overflows for
// -2^31 and makes it push a string of absurd length; LuaJIT pads to as many
// as 254 digits and gives none for a count of 2^31 or -2^31. The arguments
// are checked here so errors name this function as the script called it.
static int GuardedToHex(lua_State *L) {
  luaL_checknumber(L, 1);
  if (!lua_isnone(L, 2)) {
    int32_t count = (int32_t)BitOperand(luaL_checknumber(L, 2));
    if (count > 8) count = 8;
    if (count < -8) count = -8;
    lua_pushinteger(L, count);
    lua_replace(L, 2);
  }
  const int count = lua_gettop(L);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, count, 1);
  return 1;
}

static void GuardBitToHex(lua_State *L) {
  lua_getfield(L, LUA_GLOBALSINDEX, "bit");
  lua_getfield(L, -1, "tohex");
  lua_pushcclosure(L, GuardedToHex, 1);
  lua_setfield(L, -2, "tohex");
  lua_pop(L, 1);
}

#if CELLUA_LUAJIT
// LuaJIT compiles only once its jit library has been opened, which also sets
// the compiler's parameters for this CPU. The library itself is no part of
// the script's environment: its global and its modules are taken out again,
// so scripts see the same libraries on both engines.
static void StartCompiler(lua_State *L) {
  lua_pushcfunction(L, luaopen_jit);
  lua_pushstring(L, LUA_JITLIBNAME);
  lua_call(L, 1, 0);
  lua_pushnil(L);
  lua_setfield(L, LUA_GLOBALSINDEX, LUA_JITLIBNAME);
  static const char *const modules[] = {"jit", "jit.opt", "jit.util", "jit.profile"};
  for (const char *name : modules) {
    lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
    lua_pushnil(L);
    lua_setfield(L, -2, name);
    lua_getfield(L, LUA_REGISTRYINDEX, "_PRELOAD");
    lua_pushnil(L);
    lua_setfield(L, -2, name);
    lua_pop(L, 2);
  }
}
#endif

static void OpenLibraries(lua_State *L) {
  for (int i = 0; Libraries[i].open; i++) {
    lua_pushcfunction(L, Libraries[i].open);
    lua_pushstring(L, Libraries[i].name);
    lua_call(L, 1, 0);
  }
#if CELLUA_LUAJIT
  StartCompiler(L);
#endif
  GuardBitToHex(L);
}

static void PublishStdHandles(lua_State *L) {
  PushHandle(L, StdOutHandle);
  lua_setfield(L, LUA_GLOBALSINDEX, "hOut");
  PushHandle(L, StdInHandle);
  lua_setfield(L, LUA_GLOBALSINDEX, "hIn");
}

static void CaptureTimerOrigin() {
  LARGE_INTEGER value;
  value.QuadPart = 0;
  QueryPerformanceFrequency(&value);
  TimerFrequency = value.QuadPart;
  value.QuadPart = 0;
  QueryPerformanceCounter(&value);
  TimerStart = value.QuadPart;
}

static void CallUpdate(lua_State *L) {
  lua_getfield(L, LUA_GLOBALSINDEX, "Update");
  UpdateMissing = lua_type(L, -1) != LUA_TFUNCTION;
  if (UpdateMissing) {
    lua_pop(L, 1);
    return;
  }
  if (lua_pcall(L, 0, 0, 0) != 0) ReportScriptError(L, "Lua script Update error:\n%s\n");
}

// Windows editors start a UTF-8 file with a byte-order mark, which Lua 5.1
// reads as a syntax error. Such a file is loaded from memory without it; a
// first line starting with '#' is then skipped as luaL_loadfile skips it,
// keeping its line break so that line numbers stay right. Any other file
// goes to luaL_loadfile, whose messages stay as they are.
static int LoadScript(lua_State *L, const char *path) {
  static const char Bom[] = "\xEF\xBB\xBF";
  FILE *file = fopen(path, "rb");
  if (file == NULL) return luaL_loadfile(L, path);
  char start[3] = {0, 0, 0};
  const bool bom = fread(start, 1, 3, file) == 3 && memcmp(start, Bom, 3) == 0;
  if (!bom) {
    fclose(file);
    return luaL_loadfile(L, path);
  }
  luaL_Buffer text;
  luaL_buffinit(L, &text);
  char chunk[LUAL_BUFFERSIZE];
  size_t count;
  while ((count = fread(chunk, 1, sizeof chunk, file)) > 0) luaL_addlstring(&text, chunk, count);
  const bool failed = ferror(file) != 0;
  fclose(file);
  luaL_pushresult(&text);
  if (failed) {
    lua_pop(L, 1);
    return luaL_loadfile(L, path);  // reads it again and reports the error in its words
  }
  size_t length;
  const char *source = lua_tolstring(L, -1, &length);
  size_t skip = 0;
  if (length > 0 && source[0] == '#')
    while (skip < length && source[skip] != '\n') skip++;
  lua_pushfstring(L, "@%s", path);
  const int status = luaL_loadbuffer(L, source + skip, length - skip, lua_tostring(L, -1));
  lua_remove(L, -2);  // the chunk name
  lua_remove(L, -2);  // the text
  return status;
}

// require also looks in the script's own folder, after the standard path
// (LUA_PATH or the default), so a script split into modules runs from any
// working directory. A folder whose name holds the path's own separators
// ';' or '?' cannot be written into it and is left out.
static void AddScriptFolderToPath(lua_State *L, const char *path) {
  const char *end = strrchr(path, '/');
#ifdef _WIN32
  const char *backslash = strrchr(path, '\\');
  if (backslash != NULL && (end == NULL || backslash > end)) end = backslash;
#endif
  if (end == NULL) return;  // the working directory, which the default path has as ./?.lua
  const size_t length = (size_t)(end - path);
  if (memchr(path, ';', length) != NULL || memchr(path, '?', length) != NULL) return;
  lua_getfield(L, LUA_GLOBALSINDEX, LUA_LOADLIBNAME);
  lua_getfield(L, -1, "path");
  lua_pushlstring(L, path, length == 0 ? 1 : length);  // "/" for a script at the root
  const char *folder = lua_tostring(L, -1);
  lua_pushfstring(L, "%s;%s/?.lua;%s/?/init.lua", lua_tostring(L, -2), folder, folder);
  lua_setfield(L, -4, "path");
  lua_pop(L, 3);
}

// Runs the script's main chunk, argv[script] being its path; false after a
// reported failure.
static bool RunScript(lua_State *L, int script, int argc, char **argv) {
  AddScriptFolderToPath(L, argv[script]);
  if (LoadScript(L, argv[script]) != 0) {
    ReportScriptError(L, "Lua script load error:\n%s\n");
    return false;
  }
  // The stack starts with room for a few dozen values; pushing more
  // arguments than that without growing it would write past its end.
  const int count = argc - script - 1;
  if (!lua_checkstack(L, count)) {
    lua_pushliteral(L, "stack overflow (too many arguments to script)");
    ReportScriptError(L, "Lua script run error:\n%s\n");
    return false;
  }
  for (int i = script + 1; i < argc; i++) lua_pushstring(L, argv[i]);
  if (lua_pcall(L, count, 0, 0) != 0) {
    ReportScriptError(L, "Lua script run error:\n%s\n");
    return false;
  }
  return true;
}

// The options come first: they choose the console that the first
// GetStdHandle brings up, and --help or --version must not take the terminal.
// Without a script the usage also goes to standard error, where a pipe or a
// log sees it.
int main(int argc, char **argv) {
  const int script = ReadCommandLine(argc, argv);
  if (script >= argc) WriteUsage(stderr);
  StdOutHandle = GetStdHandle(STD_OUTPUT_HANDLE);
  StdInHandle = GetStdHandle(STD_INPUT_HANDLE);
  if (script >= argc) {
    ConsolePrintf("No Lua script specified\n");
    return 1;
  }
  lua_State *L = luaL_newstate();
  if (L == NULL) return 1;
  OpenLibraries(L);
  lua_atpanic(L, PanicHandler);
  RegisterPrintFunctions(L);
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  RegisterFunctions(L);
  lua_pop(L, 1);
  CreateHandleMetatable(L);
  CreateCellBufferMetatable(L);
  PublishStdHandles(L);
  CaptureTimerOrigin();
  if (!RunScript(L, script, argc, argv)) {
    lua_close(L);
    return 1;
  }
  while (RunState != Quitting) {
    PumpInputEvents(L);
    CallUpdate(L);
  }
  lua_close(L);
  return 0;
}
