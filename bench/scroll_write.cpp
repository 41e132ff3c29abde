// A log-style script: 100,000 lines through Write into a screen buffer whose
// cursor sits on the bottom row, so every line scrolls the whole buffer. The
// closing table gives the cost of a line in the tall buffer (120x9001, the
// usual default of a console) as a multiple of the cost in a 120x30 one.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "bench/ratio_reporter.h"
#include "console/console.h"
#include "console/values.h"
#include "platform/posix/model/model.h"

extern "C" {
#include <lauxlib.h>
#include <lualib.h>
}

namespace {

constexpr int kLines = 100000;

const char kWriteLines[] = R"(
  local line = "2026-12-22 07:40:00 INFO request handled in 12 ms, status 200\n"
  return function(n) for i = 1, n do Write(hOut, line) end end)";

lua_State *NewState(COORD size) {
  model::ModelInit({120, 30}, nullptr);
  HANDLE out = model::TheConsole().stdOut;
  if (!SetConsoleScreenBufferSize(out, size) || !SetConsoleCursorPosition(out, {0, SHORT(size.Y - 1)})) {
    std::fprintf(stderr, "bench setup failed\n");
    std::exit(1);
  }
  lua_State *L = luaL_newstate();
  luaL_openlibs(L);
  lua_register(L, "Write", Write);
  CreateHandleMetatable(L);
  PushHandle(L, out);
  lua_setfield(L, LUA_GLOBALSINDEX, "hOut");
  if (luaL_loadstring(L, kWriteLines) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
    std::fprintf(stderr, "bench chunk failed: %s\n", lua_tostring(L, -1));
    std::exit(1);
  }
  return L;
}

void BenchLines(benchmark::State &state) {
  lua_State *L = NewState({120, SHORT(state.range(0))});
  for (auto _ : state) {
    lua_pushvalue(L, -1);
    lua_pushinteger(L, kLines);
    if (lua_pcall(L, 1, 0, 0) != 0) {
      std::fprintf(stderr, "bench call failed: %s\n", lua_tostring(L, -1));
      std::exit(1);
    }
  }
  lua_close(L);
}

}  // namespace

BENCHMARK(BenchLines)->Name("Write100kLines/120x30")->Arg(30)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BenchLines)
    ->Name("Write100kLines/120x9001")
    ->Arg(9001)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter("120x30", "x 120x30", kLines);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
