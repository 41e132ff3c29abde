// GetMillis' arithmetic at its edges: the wrap to negative after 2^31 ms,
// and a counter without a frequency.
#include <gtest/gtest.h>

#include "host/host.h"

namespace {

lua_Integer MillisAfterTicks(int64_t frequency, int64_t ticksAgo) {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  TimerFrequency = frequency;
  TimerStart = now.QuadPart - ticksAgo;
  lua_State *L = luaL_newstate();
  GetMillis(L);
  const lua_Integer millis = lua_tointeger(L, -1);
  lua_close(L);
  return millis;
}

TEST(GetMillis, WrapsToNegativeAfterTwoToThe31Milliseconds) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  const int64_t ticksPerMs = frequency.QuadPart / 1000;
  // Just past the wrap and just before it, allowing for a slow call.
  EXPECT_LT(MillisAfterTicks(frequency.QuadPart, (int64_t(1) << 31) * ticksPerMs), INT32_MIN + 1000LL);
  EXPECT_GE(MillisAfterTicks(frequency.QuadPart, ((int64_t(1) << 31) - 1000) * ticksPerMs),
            INT32_MAX - 1000LL);
}

TEST(GetMillis, ZeroFrequencyGivesZero) { EXPECT_EQ(MillisAfterTicks(0, 12345), 0); }

}  // namespace
