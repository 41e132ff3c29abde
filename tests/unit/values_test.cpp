// The value readers, builders and HANDLE values on a bare Lua state, driven
// from small Lua chunks so argument errors carry the names scripts see.
#include "console/values.h"

#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>

#include <string>

extern "C" {
#include <lauxlib.h>
#include <lualib.h>
}

namespace {

const COORD kCoordDefault = {11, 22};
const SMALL_RECT kRectDefault = {1, 2, 3, 4};

// A cell whose character word has a high byte, so a reader that writes more
// than the low byte shows.
CHAR_INFO DefaultCell() {
  CHAR_INFO cell;
  cell.Char.UnicodeChar = 0x122A;
  cell.Attributes = 0x0107;
  return cell;
}

int Fail(lua_State *L, const char *what) { return luaL_error(L, "%s left the stack changed", what); }

int PushCoordResults(lua_State *L, COORD c, int used) {
  lua_pushinteger(L, c.X);
  lua_pushinteger(L, c.Y);
  lua_pushinteger(L, used);
  return 3;
}

// coord(...): reads a coordinate at 1; returns X, Y and the positions used.
int Coord(lua_State *L) {
  COORD c = kCoordDefault;
  const int used = ReadCoord(L, 1, &c);
  return PushCoordResults(L, c, used);
}

// coordtop(v): reads v as a coordinate from the stack top.
int CoordTop(lua_State *L) {
  COORD c = kCoordDefault;
  lua_pushvalue(L, 1);
  const int top = lua_gettop(L);
  const int used = ReadCoord(L, -1, &c);
  if (lua_gettop(L) != top) return Fail(L, "ReadCoord");
  return PushCoordResults(L, c, used);
}

// rect(...) and recttop(v): the same for a rectangle.
int PushRectResults(lua_State *L, const SMALL_RECT &r, int used) {
  lua_pushinteger(L, r.Left);
  lua_pushinteger(L, r.Top);
  lua_pushinteger(L, r.Right);
  lua_pushinteger(L, r.Bottom);
  lua_pushinteger(L, used);
  return 5;
}

int Rect(lua_State *L) {
  SMALL_RECT r = kRectDefault;
  const int used = ReadSmallRect(L, 1, &r);
  return PushRectResults(L, r, used);
}

int RectTop(lua_State *L) {
  SMALL_RECT r = kRectDefault;
  lua_pushvalue(L, 1);
  const int top = lua_gettop(L);
  const int used = ReadSmallRect(L, -1, &r);
  if (lua_gettop(L) != top) return Fail(L, "ReadSmallRect");
  return PushRectResults(L, r, used);
}

// cell(...): changes DefaultCell(); returns the character's low and high
// bytes, the attribute and the positions used.
int Cell(lua_State *L) {
  CHAR_INFO cell = DefaultCell();
  const int used = ReadCharInfo(L, 1, &cell);
  lua_pushinteger(L, cell.Char.UnicodeChar & 0xFF);
  lua_pushinteger(L, cell.Char.UnicodeChar >> 8);
  lua_pushinteger(L, cell.Attributes);
  lua_pushinteger(L, used);
  return 4;
}

int CharArg(lua_State *L) {
  lua_pushinteger(L, (unsigned char)ReadCharArg(L));
  return 1;
}

int AttributeArg(lua_State *L) {
  lua_pushinteger(L, ReadAttributeArg(L));
  return 1;
}

// roundcoord(...) and roundrect(...): read, then build the table back.
int RoundCoord(lua_State *L) {
  COORD c = kCoordDefault;
  ReadCoord(L, 1, &c);
  PushCoord(L, c);
  return 1;
}

int RoundRect(lua_State *L) {
  SMALL_RECT r = kRectDefault;
  ReadSmallRect(L, 1, &r);
  PushSmallRect(L, r);
  return 1;
}

// handle(n): the handle n as a HANDLE value (nil for 0).
int Handle(lua_State *L) {
  PushHandle(L, (HANDLE)(intptr_t)luaL_checkinteger(L, 1));
  return 1;
}

// check(...): CheckHandle's result as a number.
int Check(lua_State *L) {
  const int top = lua_gettop(L);
  HANDLE h = CheckHandle(L);
  if (lua_gettop(L) != top) return Fail(L, "CheckHandle");
  lua_pushinteger(L, (lua_Integer)(intptr_t)h);
  return 1;
}

// other(): a full userdata with a metatable other than HANDLE's.
int Other(lua_State *L) {
  lua_newuserdata(L, 4);
  luaL_newmetatable(L, "CHAR_INFO_Buffer");
  lua_setmetatable(L, -2);
  return 1;
}

const luaL_Reg kProbes[] = {
    {"coord", Coord},
    {"coordtop", CoordTop},
    {"rect", Rect},
    {"recttop", RectTop},
    {"cell", Cell},
    {"chararg", CharArg},
    {"attrarg", AttributeArg},
    {"roundcoord", RoundCoord},
    {"roundrect", RoundRect},
    {"handle", Handle},
    {"check", Check},
    {"other", Other},
    {NULL, NULL},
};

// A chunk that expects an error calls the probe as a statement: LuaJIT gives
// a C function reached through a tail call no name and no position.
struct Case {
  const char *chunk;
  const char *want;
};

class ValuesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    L = luaL_newstate();
    lua_pushcfunction(L, luaopen_base);
    lua_call(L, 0, 0);
    lua_pushcfunction(L, luaopen_debug);
    lua_call(L, 0, 0);
    CreateHandleMetatable(L);
    luaL_register(L, "_G", kProbes);
    lua_pop(L, 1);
  }
  void TearDown() override { lua_close(L); }

  // Runs `chunk` and gives its results joined by commas, or "error: " and
  // the message.
  std::string Run(const char *chunk) {
    const int base = lua_gettop(L);
    if (luaL_loadbuffer(L, chunk, strlen(chunk), "=t") != 0 || lua_pcall(L, 0, LUA_MULTRET, 0) != 0) {
      std::string message = std::string("error: ") + lua_tostring(L, -1);
      lua_settop(L, base);
      return message;
    }
    std::string results;
    for (int i = base + 1; i <= lua_gettop(L); i++) {
      if (i > base + 1) results += ",";
      if (lua_isboolean(L, i)) {
        results += lua_toboolean(L, i) ? "true" : "false";
      } else {
        const char *s = lua_tostring(L, i);
        results += s ? s : luaL_typename(L, i);
      }
    }
    lua_settop(L, base);
    return results;
  }

  template <size_t N>
  void Expect(const Case (&cases)[N]) {
    for (const Case &c : cases) EXPECT_EQ(Run(c.chunk), c.want) << c.chunk;
  }

  lua_State *L = nullptr;
};

TEST_F(ValuesTest, ReadCoordForms) {
  const Case cases[] = {
      {"return coord(3, 4)", "3,4,2"},
      {"return coord(65535, 32768)", "-1,-32768,2"},
      {"return coord(-65537, 98304)", "-1,-32768,2"},
      {"return coord('5', 6)", "11,22,1"},
      {"return coord({1, 2, X = 7})", "7,2,1"},
      {"return coord({Y = '8'})", "11,8,1"},
      {"return coord({5})", "5,22,1"},
      {"return coord(setmetatable({}, {__index = {X = 5, Y = 6}}))", "5,6,1"},
      {"return coord(setmetatable({}, {__index = {9, 10}}))", "11,22,1"},
      {"return coord()", "11,22,1"},
      {"return coord(nil, 1)", "11,22,1"},
      {"return coord(true)", "11,22,1"},
      {"return coord(handle(4))", "11,22,1"},
      {"coord(3)", "error: t:1: bad argument #2 to 'coord' (number expected, got no value)"},
      {"coord(3, {})", "error: t:1: bad argument #2 to 'coord' (number expected, got table)"},
      {"coord({X = true})", "error: t:1: bad argument #-1 to 'coord' (number expected, got boolean)"},
      {"coord({1, 'y'})", "error: t:1: bad argument #-1 to 'coord' (number expected, got string)"},
  };
  Expect(cases);
}

TEST_F(ValuesTest, ReadSmallRectForms) {
  const Case cases[] = {
      {"return rect(5, 6, 7, 8)", "5,6,7,8,4"},
      {"return rect(70000, -32769, 0, 65535)", "4464,32767,0,-1,4"},
      {"return rect({9, 8, 7, 6, Top = 0})", "9,0,7,6,1"},
      {"return rect({Right = 40, Bottom = '20'})", "1,2,40,20,1"},
      {"return rect(setmetatable({}, {__index = function(_, k) return k == 'Left' and 30 or nil end}))",
       "30,2,3,4,1"},
      {"return rect('1', 2, 3, 4)", "1,2,3,4,1"},
      {"rect(5, 6, 7)", "error: t:1: bad argument #4 to 'rect' (number expected, got no value)"},
      {"rect({Bottom = {}})", "error: t:1: bad argument #-1 to 'rect' (number expected, got table)"},
  };
  Expect(cases);
}

TEST_F(ValuesTest, ReadersAtStackTop) {
  const Case cases[] = {
      {"return coordtop({X = 3, Y = 4})", "3,4,1"},
      {"return coordtop({1, 2, Y = 9})", "1,9,1"},
      {"return coordtop(5)", "11,22,1"},
      {"coordtop({X = true})", "error: t:1: bad argument #-1 to 'coordtop' (number expected, got boolean)"},
      {"return recttop({Left = 0, Top = 0, Right = 79, Bottom = 24})", "0,0,79,24,1"},
      {"return recttop({10, 20})", "10,20,3,4,1"},
  };
  Expect(cases);
}

// Results: character low byte, character high byte, attribute, positions.
TEST_F(ValuesTest, ReadCharInfoForms) {
  const Case cases[] = {
      {"return cell('A')", "65,18,263,1"},
      {"return cell('')", "42,18,263,1"},
      {"return cell('AB')", "65,18,66,1"},
      {"return cell('A\\159xyz')", "65,18,159,1"},
      {"return cell(0x141, 7)", "65,18,7,2"},
      {"return cell(-1, 0x12345)", "255,18,9029,2"},
      {"return cell({66, 3})", "66,18,3,1"},
      {"return cell({66, 3, Char = 67, Attrib = 0x1F})", "67,18,31,1"},
      {"return cell({Attrib = '0x4E'})", "42,18,78,1"},
      {"return cell(setmetatable({}, {__index = {Char = 90, 91, 92}}))", "90,18,263,1"},
      {"return cell(true)", "42,18,263,1"},
      {"return cell()", "42,18,263,1"},
      {"return cell('7', 8)", "55,18,263,1"},
      {"cell(65)", "error: t:1: bad argument #2 to 'cell' (number expected, got no value)"},
      {"cell({Char = 'x'})", "error: t:1: bad argument #-1 to 'cell' (number expected, got string)"},
  };
  Expect(cases);
}

TEST_F(ValuesTest, CharacterAndAttributeArguments) {
  const Case cases[] = {
      {"return chararg(nil, '65')", "54"},
      {"return chararg(nil, 65)", "65"},
      {"return chararg(nil, 0x1C8)", "200"},
      {"return chararg(nil, '')", "0"},
      {"return chararg(nil, nil)", "0"},
      {"return chararg(nil, {})", "0"},
      {"return chararg()", "0"},
      {"return attrarg(nil, 0x1234)", "4660"},
      {"return attrarg(nil, 0x12345)", "9029"},
      {"return attrarg(nil, -1)", "65535"},
      {"return attrarg(nil, '\\200x')", "200"},
      {"return attrarg(nil, '')", "0"},
      {"return attrarg(nil, true)", "0"},
  };
  Expect(cases);
}

TEST_F(ValuesTest, BuildersGiveExactlyTheNamedFields) {
  const Case cases[] = {
      {"local t = roundcoord(65535, 32768) local n = 0 for _ in pairs(t) do n = n + 1 end "
       "return t.X, t.Y, n, #t",
       "-1,-32768,2,0"},
      {"local t = roundrect(-1, 70000, 7, 8) local n = 0 for _ in pairs(t) do n = n + 1 end "
       "return t.Left, t.Top, t.Right, t.Bottom, n, #t",
       "-1,4464,7,8,4,0"},
      {"return coord(roundcoord(5, 6))", "5,6,1"},
      {"return rect(roundrect(5, 6, 7, 8))", "5,6,7,8,1"},
  };
  Expect(cases);
}

TEST_F(ValuesTest, HandleValues) {
  const Case cases[] = {
      {"return check(handle(8)), check(handle(8), 1)", "8,8"},
      {"return handle(0) == nil, check(handle(0))", "true,0"},
      {"return check(), check(8), check(other()), check(newproxy())", "0,0,0,0"},
      {"return tostring(handle(0x1C)), tostring(handle(-1))", "0000001C,FFFFFFFF"},
      {"return tostring(handle(0xABCDEF12))", "ABCDEF12"},
      {"return getmetatable(handle(4)).__type, getmetatable(handle(4)) == getmetatable(handle(8))",
       "HANDLE,true"},
      {"local t = {[handle(4)] = 1} return handle(4) == handle(4), handle(4) == handle(8), t[handle(4)]",
       "true,false,1"},
      {"return handle(4).x", "error: t:1: attempt to index a userdata value"},
      {"debug.setmetatable(handle(4), {}) return check(handle(4)), tostring(handle(4)) ~= '00000004'",
       "0,true"},
  };
  Expect(cases);
}

TEST_F(ValuesTest, WideHandlesPrintTheirLowBits) {
  if (sizeof(void *) < 8) GTEST_SKIP() << "32-bit build";
  EXPECT_EQ(Run("return tostring(handle(0x123456789))"), "23456789");
}

}  // namespace
