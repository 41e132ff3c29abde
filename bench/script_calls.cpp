// Calls per second of the hot console functions, made from Lua as a game
// makes them, beside a plain Lua table write in the same run; the closing
// table gives each call's cost in table writes.
//
// The Lua state holds the console functions and the two metatables, with
// hOut naming the screen buffer of a fresh model console (no terminal).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "bench/ratio_reporter.h"
#include "console/cellbuffer.h"
#include "console/console.h"
#include "console/values.h"
#include "platform/posix/model/model.h"

extern "C" {
#include <lauxlib.h>
#include <lualib.h>
}

namespace {

constexpr int kCallsPerRun = 1000;

const luaL_Reg kFunctions[] = {
    {"NewCharInfoBuffer", NewCharInfoBuffer},
    {"WriteOutput", WriteOutput},
    {"WriteOutputCharacter", WriteOutputCharacter},
    {"FillOutputAttribute", FillOutputAttribute},
    {nullptr, nullptr},
};

// Each chunk returns a function that makes its call n times.
const char kTableWrite[] = R"(
  local t = {}
  return function(n) for i = 1, n do t[i % 80 + 1] = 65 end end)";
const char kSet[] = R"(
  local buf = NewCharInfoBuffer(80, 25)
  return function(n) for i = 1, n do buf:Set(i % 80, 7, 65, 7) end end)";
const char kGet[] = R"(
  local buf = NewCharInfoBuffer(80, 25, 65, 7)
  return function(n) for i = 1, n do buf:Get(i % 80, 7) end end)";
const char kWriteOutput80x25[] = R"(
  local buf = NewCharInfoBuffer(80, 25, 65, 0x1F)
  return function(n) for i = 1, n do WriteOutput(hOut, buf, 0, 0, 0, 0, 79, 24) end end)";
const char kWriteOutput240x67[] = R"(
  local buf = NewCharInfoBuffer(240, 67, 65, 0x1F)
  return function(n) for i = 1, n do WriteOutput(hOut, buf, 0, 0, 0, 0, 239, 66) end end)";
const char kWriteOutputCharacter[] = R"(
  local row = string.rep("0123456789", 8)
  return function(n) for i = 1, n do WriteOutputCharacter(hOut, row, 0, i % 25) end end)";
const char kFillOutputAttribute[] = R"(
  return function(n) for i = 1, n do FillOutputAttribute(hOut, 0x1F, 80, 0, i % 25) end end)";

lua_State *NewState() {
  model::ModelInit({240, 67}, nullptr);
  lua_State *L = luaL_newstate();
  luaL_openlibs(L);
  for (const luaL_Reg *row = kFunctions; row->name; ++row) {
    lua_pushcfunction(L, row->func);
    lua_setfield(L, LUA_GLOBALSINDEX, row->name);
  }
  CreateHandleMetatable(L);
  CreateCellBufferMetatable(L);
  PushHandle(L, model::TheConsole().stdOut);
  lua_setfield(L, LUA_GLOBALSINDEX, "hOut");
  return L;
}

// Leaves the chunk's function on the stack top.
void LoadRunner(lua_State *L, const char *chunk) {
  if (luaL_loadstring(L, chunk) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
    std::fprintf(stderr, "bench chunk failed: %s\n", lua_tostring(L, -1));
    std::exit(1);
  }
}

void Run(lua_State *L, int calls) {
  lua_pushvalue(L, -1);
  lua_pushinteger(L, calls);
  if (lua_pcall(L, 1, 0, 0) != 0) {
    std::fprintf(stderr, "bench call failed: %s\n", lua_tostring(L, -1));
    std::exit(1);
  }
}

void BenchCalls(benchmark::State &state, const char *chunk) {
  lua_State *L = NewState();
  LoadRunner(L, chunk);
  for (auto _ : state) Run(L, kCallsPerRun);
  state.SetItemsProcessed(state.iterations() * kCallsPerRun);
  lua_close(L);
}

}  // namespace

BENCHMARK_CAPTURE(BenchCalls, TableWrite, kTableWrite);
BENCHMARK_CAPTURE(BenchCalls, BufferSet, kSet);
BENCHMARK_CAPTURE(BenchCalls, BufferGet, kGet);
BENCHMARK_CAPTURE(BenchCalls, WriteOutput80x25, kWriteOutput80x25);
BENCHMARK_CAPTURE(BenchCalls, WriteOutput240x67, kWriteOutput240x67);
BENCHMARK_CAPTURE(BenchCalls, WriteOutputCharacterRow80, kWriteOutputCharacter);
BENCHMARK_CAPTURE(BenchCalls, FillOutputAttributeRow80, kFillOutputAttribute);

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter("TableWrite", "table writes", kCallsPerRun);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
