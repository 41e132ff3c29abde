// The cost of one frame of the host's loop (pump the input, look up and
// call Update) on a model console with no terminal, beside a bare protected
// call of an empty Lua function in the same run. The closing lines give each
// frame's cost in bare calls.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "bench/ratio_reporter.h"
#include "host/host.h"
#include "platform/posix/model/model.h"

extern "C" {
#include <lauxlib.h>
#include <lualib.h>
}

namespace {

const char kScript[] = R"(
  frames = 0
  function Update() frames = frames + 1 end
  function KeyPressed(repeats, vk, scan, char, state) last = vk end
  function KeyReleased() end)";

lua_State *NewState() {
  model::ModelInit({80, 25}, nullptr);
  StdInHandle = model::TheConsole().stdIn;
  StdOutHandle = model::TheConsole().stdOut;
  RunState = Running;
  lua_State *L = luaL_newstate();
  luaL_openlibs(L);
  if (luaL_dostring(L, kScript) != 0) {
    std::fprintf(stderr, "bench script failed: %s\n", lua_tostring(L, -1));
    std::exit(1);
  }
  return L;
}

// One frame as the host runs it.
void Frame(lua_State *L) {
  PumpInputEvents(L);
  lua_getfield(L, LUA_GLOBALSINDEX, "Update");
  if (lua_type(L, -1) == LUA_TFUNCTION) {
    if (lua_pcall(L, 0, 0, 0) != 0) lua_pop(L, 1);
  } else {
    lua_pop(L, 1);
  }
}

INPUT_RECORD KeyRecord(BOOL down) {
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent.bKeyDown = down;
  record.Event.KeyEvent.wRepeatCount = 1;
  record.Event.KeyEvent.wVirtualKeyCode = 'A';
  record.Event.KeyEvent.uChar.AsciiChar = 'a';
  return record;
}

void BareCall(benchmark::State &state) {
  lua_State *L = NewState();
  for (auto _ : state) {
    lua_getfield(L, LUA_GLOBALSINDEX, "KeyReleased");
    if (lua_pcall(L, 0, 0, 0) != 0) lua_pop(L, 1);
  }
  lua_close(L);
}

void IdleFrame(benchmark::State &state) {
  lua_State *L = NewState();
  for (auto _ : state) Frame(L);
  lua_close(L);
}

// A key press and its release reach the script in every frame.
void KeyFrame(benchmark::State &state) {
  lua_State *L = NewState();
  for (auto _ : state) {
    model::QueueInput(KeyRecord(TRUE));
    model::QueueInput(KeyRecord(FALSE));
    Frame(L);
  }
  lua_close(L);
}

BENCHMARK(BareCall);
BENCHMARK(IdleFrame);
BENCHMARK(KeyFrame);

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter("BareCall", "bare calls", 1);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
