// The input pump: console input records become calls of the script's
// callback globals, with the Escape and focus defaults where the script
// defines no handler.
#include <stdint.h>

#include "host/host.h"

HANDLE StdInHandle = NULL;
WORD LastButtonState = 0;

// Pushes the global `name` when it is a function; otherwise leaves the stack
// as it was and gives false.
static bool PushCallback(lua_State *L, const char *name) {
  lua_getfield(L, LUA_GLOBALSINDEX, name);
  if (lua_type(L, -1) == LUA_TFUNCTION) return true;
  lua_pop(L, 1);
  return false;
}

static void CallCallback(lua_State *L, int argumentCount, const char *reportFormat) {
  if (lua_pcall(L, argumentCount, 0, 0) != 0) ReportScriptError(L, reportFormat);
}

static void PushKeyArguments(lua_State *L, const KEY_EVENT_RECORD &key) {
  lua_pushinteger(L, key.wRepeatCount);
  lua_pushinteger(L, key.wVirtualKeyCode);
  lua_pushinteger(L, key.wVirtualScanCode);
  lua_pushlstring(L, &key.uChar.AsciiChar, 1);
  lua_pushinteger(L, (int32_t)key.dwControlKeyState);
}

static void DispatchKey(lua_State *L, const KEY_EVENT_RECORD &key) {
  if (key.bKeyDown) {
    if (PushCallback(L, "KeyPressed")) {
      PushKeyArguments(L, key);
      CallCallback(L, 5, "Lua script KeyPressed error:\n%s\n");
    } else if (key.wVirtualKeyCode == VK_ESCAPE) {
      RunState = Quitting;
    }
  } else if (PushCallback(L, "KeyReleased")) {
    PushKeyArguments(L, key);
    CallCallback(L, 5, "Lua script KeyReleased error:\n%s\n");
  }
}

static void CallButtonCallback(lua_State *L, int button, bool pressed) {
  if (!PushCallback(L, pressed ? "MousePressed" : "MouseReleased")) return;
  lua_pushinteger(L, button);
  CallCallback(L, 1,
               pressed ? "Lua script MousePressed error:\n%s\n" : "Lua script MouseReleased error:\n%s\n");
}

// Only the low word takes part, so the wheel amount in the high word never
// makes an edge.
static void DispatchButtonEdges(lua_State *L, DWORD buttonState) {
  const WORD buttons = (WORD)(buttonState & 0xFFFF);
  if (buttons == LastButtonState) return;
  for (int i = 0; i < 16; i++) {
    const WORD bit = (WORD)(1u << i);
    if ((buttons ^ LastButtonState) & bit) CallButtonCallback(L, i, (buttons & bit) != 0);
  }
  LastButtonState = buttons;
}

static void DispatchMouse(lua_State *L, const MOUSE_EVENT_RECORD &mouse) {
  if ((mouse.dwEventFlags & MOUSE_MOVED) && PushCallback(L, "MouseMoved")) {
    lua_pushinteger(L, mouse.dwMousePosition.X);
    lua_pushinteger(L, mouse.dwMousePosition.Y);
    CallCallback(L, 2, "Lua script MouseMoved error:\n%s\n");
  }
  DispatchButtonEdges(L, mouse.dwButtonState);
  if ((mouse.dwEventFlags & MOUSE_WHEELED) && PushCallback(L, "MouseWheel")) {
    lua_pushinteger(L, (WORD)(mouse.dwButtonState >> 16));
    CallCallback(L, 1, "Lua script MouseWheel error:\n%s\n");
  }
}

static void DispatchBufferSize(lua_State *L, const WINDOW_BUFFER_SIZE_RECORD &size) {
  if (!PushCallback(L, "BufferSize")) return;
  lua_pushinteger(L, size.dwSize.X);
  lua_pushinteger(L, size.dwSize.Y);
  CallCallback(L, 2, "Lua script BufferSize error:\n%s\n");
}

static void DispatchFocus(lua_State *L, const FOCUS_EVENT_RECORD &focus) {
  if (PushCallback(L, "SetFocus")) {
    lua_pushboolean(L, focus.bSetFocus != 0);
    CallCallback(L, 1, "Lua script SetFocus error:\n%s\n");
  } else {
    RunState = focus.bSetFocus ? Running : Paused;
  }
}

static void DispatchRecord(lua_State *L, const INPUT_RECORD &record) {
  switch (record.EventType) {
    case KEY_EVENT:
      DispatchKey(L, record.Event.KeyEvent);
      break;
    case MOUSE_EVENT:
      DispatchMouse(L, record.Event.MouseEvent);
      break;
    case WINDOW_BUFFER_SIZE_EVENT:
      DispatchBufferSize(L, record.Event.WindowBufferSizeEvent);
      break;
    case FOCUS_EVENT:
      DispatchFocus(L, record.Event.FocusEvent);
      break;
    default:
      break;
  }
}

bool UpdateMissing = false;

// Looked up as the frame loop looks it up, so an Update that a callback
// defined since the frame loop's look is seen before waiting.
static bool UpdateIsFunction(lua_State *L) {
  lua_getfield(L, LUA_GLOBALSINDEX, "Update");
  const bool function = lua_type(L, -1) == LUA_TFUNCTION;
  lua_pop(L, 1);
  return function;
}

// While paused the pump reads without asking for the count, so the read
// waits for the next record. A running script without an Update has nothing
// to do until input comes, so with the queue empty the pump waits the same
// way instead of returning to a frame loop that would spin (a script with
// Update costs only the test of UpdateMissing). A read that fails (standard
// input is no console) would fail again at once: the pump returns rather
// than spin.
void PumpInputEvents(lua_State *L) {
  for (;;) {
    if (RunState != Paused) {
      DWORD pending = 0;
      if (!GetNumberOfConsoleInputEvents(StdInHandle, &pending)) return;
      if (pending == 0 && (RunState != Running || !UpdateMissing || UpdateIsFunction(L))) return;
    }
    INPUT_RECORD record;
    DWORD read = 0;
    if (!ReadConsoleInputA(StdInHandle, &record, 1, &read) || read != 1) return;
    DispatchRecord(L, record);
  }
}
