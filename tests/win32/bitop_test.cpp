// The LuaBitOp that the Windows build compiles in, called directly (without
// the host around it): bit.tohex with a digit count of -2^31 must give the
// eight upper-case digits, where the unfixed 1.0.2 overflows its buffer.
#include <cstdio>
#include <cstring>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
int luaopen_bit(lua_State *L);
}

static const struct {
  const char *code;
  const char *want;
} Cases[] = {
    {"return bit.tohex(1, -2147483648)", "00000001"},
    {"return bit.tohex(0xabcdef, -2147483648)", "00ABCDEF"},
    {"return bit.tohex(255, -2)", "FF"},
    {"return bit.tohex(255)", "000000ff"},
    {"return bit._VERSION or '1.0.2'", "1.0.2"},
};

int main() {
  lua_State *L = luaL_newstate();
  luaL_openlibs(L);
  lua_pushcfunction(L, luaopen_bit);
  lua_call(L, 0, 0);
  int failures = 0;
  for (const auto &c : Cases) {
    const char *got = nullptr;
    if (luaL_dostring(L, c.code) == 0) got = lua_tostring(L, -1);
    if (!got || std::strcmp(got, c.want) != 0) {
      std::printf("FAIL %s: got %s, want %s\n", c.code, got ? got : lua_tostring(L, -1), c.want);
      failures++;
    }
    lua_settop(L, 0);
  }
  lua_close(L);
  std::printf("%d passed, %d failed\n", int(sizeof Cases / sizeof Cases[0]) - failures, failures);
  return failures ? 1 : 0;
}
