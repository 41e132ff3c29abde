// Rectangle copies, runs and scrolling of the console model, on a 5x3 screen
// buffer drawn as text: one string per row, one character per cell.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/posix/model.h"

namespace {

using Rows = std::vector<std::string>;

class ModelCells : public ::testing::Test {
 protected:
  void SetUp() override {
    model::ModelInit({5, 3}, nullptr);
    out = model::TheConsole().stdOut;
    Draw({"abcde", "fghij", "klmno"});
  }

  model::ScreenBuffer &Screen() { return *model::TheConsole().active; }

  // Characters from text; every attribute becomes 7.
  void Draw(const Rows &rows) {
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 5; ++x) {
        Screen().At(x, y).Char.UnicodeChar = WCHAR((unsigned char)rows[y][x]);
        Screen().At(x, y).Attributes = 7;
      }
    }
  }

  Rows Text() {
    Rows rows(3);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) rows[y] += char(Screen().At(x, y).Char.UnicodeChar);
    return rows;
  }

  // Attributes as one hexadecimal digit per cell (their low nibble).
  Rows Attrs() {
    Rows rows(3);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) rows[y] += "0123456789ABCDEF"[Screen().At(x, y).Attributes & 15];
    return rows;
  }

  HANDLE out = nullptr;
};

// A caller's array drawn as text, with attribute 1.
std::vector<CHAR_INFO> Cells(const Rows &rows) {
  std::vector<CHAR_INFO> cells;
  for (const std::string &row : rows) {
    for (char c : row) {
      CHAR_INFO cell{};
      cell.Char.AsciiChar = c;
      cell.Attributes = 1;
      cells.push_back(cell);
    }
  }
  return cells;
}

std::string CellText(const std::vector<CHAR_INFO> &cells) {
  std::string text;
  for (const CHAR_INFO &cell : cells) text += cell.Char.AsciiChar;
  return text;
}

void ExpectRect(const SMALL_RECT &r, int left, int top, int right, int bottom) {
  EXPECT_EQ(r.Left, left);
  EXPECT_EQ(r.Top, top);
  EXPECT_EQ(r.Right, right);
  EXPECT_EQ(r.Bottom, bottom);
}

TEST_F(ModelCells, WriteOutputClipsToScreenAndReportsRectangleDone) {
  struct Case {
    const char *what;
    COORD coord;
    SMALL_RECT region;
    Rows screen;
    SMALL_RECT done;
  } cases[] = {
      {"past the bottom-right corner", {0, 0}, {3, 2, 5, 3}, {"abcde", "fghij", "klmXY"}, {3, 2, 4, 2}},
      {"before the top-left corner shifts into the array",
       {0, 0},
       {-1, -1, 1, 0},
       {"VWcde", "fghij", "klmno"},
       {0, 0, 1, 0}},
      {"limited by the array from its coordinate",
       {2, 1},
       {0, 0, 4, 2},
       {"Wbcde", "fghij", "klmno"},
       {0, 0, 0, 0}},
      {"whole array inside", {0, 0}, {1, 1, 3, 2}, {"abcde", "fXYZj", "kUVWo"}, {1, 1, 3, 2}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Draw({"abcde", "fghij", "klmno"});
    std::vector<CHAR_INFO> array = Cells({"XYZ", "UVW"});
    SMALL_RECT region = c.region;
    ASSERT_TRUE(WriteConsoleOutputA(out, array.data(), {3, 2}, c.coord, &region));
    EXPECT_EQ(Text(), c.screen);
    ExpectRect(region, c.done.Left, c.done.Top, c.done.Right, c.done.Bottom);
  }
}

TEST_F(ModelCells, CopyOfNothingSucceedsWithRightAndBottomBeforeTopLeft) {
  std::vector<CHAR_INFO> array = Cells({"XYZ", "UVW"});
  SMALL_RECT cases[] = {{4, 2, 2, 1}, {10, 10, 12, 12}, {-5, 0, -2, 2}};
  for (SMALL_RECT request : cases) {
    SMALL_RECT region = request;
    ASSERT_TRUE(WriteConsoleOutputA(out, array.data(), {3, 2}, {0, 0}, &region));
    ExpectRect(region, request.Left, request.Top, request.Left - 1, request.Top - 1);
    region = request;
    ASSERT_TRUE(ReadConsoleOutputA(out, array.data(), {3, 2}, {0, 0}, &region));
    ExpectRect(region, request.Left, request.Top, request.Left - 1, request.Top - 1);
  }
  SMALL_RECT region{0, 0, 4, 2};
  ASSERT_TRUE(WriteConsoleOutputA(out, array.data(), {3, 2}, {3, 0}, &region));
  ExpectRect(region, 0, 0, -1, -1);
  EXPECT_EQ(Text(), (Rows{"abcde", "fghij", "klmno"}));
  EXPECT_EQ(CellText(array), "XYZUVW");
}

TEST_F(ModelCells, ReadOutputLeavesCellsWithoutScreenDataUnchanged) {
  std::vector<CHAR_INFO> array = Cells({"....", "....", "...."});
  SMALL_RECT region{3, 1, 6, 3};  // two columns and two rows lie outside the screen
  ASSERT_TRUE(ReadConsoleOutputA(out, array.data(), {4, 3}, {1, 1}, &region));
  ExpectRect(region, 3, 1, 4, 2);
  EXPECT_EQ(CellText(array),
            "...."
            ".ij."
            ".no.");
  EXPECT_EQ(array[5].Attributes, 7);
  EXPECT_EQ(array[0].Attributes, 1);
}

TEST_F(ModelCells, RunsWrapRowsAndStopAtBufferEnd) {
  char text[16] = {};
  DWORD done = 99;
  ASSERT_TRUE(ReadConsoleOutputCharacterA(out, text, 4, {3, 0}, &done));
  EXPECT_EQ(std::string(text, done), "defg");
  ASSERT_TRUE(ReadConsoleOutputCharacterA(out, text, 10, {3, 2}, &done));
  EXPECT_EQ(std::string(text, done), "no");

  WORD attrs[16] = {};
  ASSERT_TRUE(ReadConsoleOutputAttribute(out, attrs, 0xFFFFFFFFu, {1, 2}, &done));
  EXPECT_EQ(done, 4u);

  ASSERT_TRUE(WriteConsoleOutputCharacterA(out, "12345678", 8, {2, 1}, &done));
  EXPECT_EQ(done, 8u);
  WORD ones[] = {1, 2, 3, 0x1F};
  ASSERT_TRUE(WriteConsoleOutputAttribute(out, ones, 4, {3, 0}, &done));
  EXPECT_EQ(done, 4u);
  EXPECT_EQ(Text(), (Rows{"abcde", "fg123", "45678"}));
  EXPECT_EQ(Attrs(), (Rows{"77712", "3F777", "77777"}));
  EXPECT_EQ(Screen().At(1, 1).Attributes, 0x1F);
}

TEST_F(ModelCells, FillsChangeOneHalfOfTheCell) {
  DWORD done = 0;
  ASSERT_TRUE(FillConsoleOutputCharacterA(out, '#', 0xFFFFFFFFu, {4, 1}, &done));
  EXPECT_EQ(done, 6u);
  ASSERT_TRUE(FillConsoleOutputAttribute(out, 0x2C, 3, {3, 0}, &done));
  EXPECT_EQ(done, 3u);
  EXPECT_EQ(Text(), (Rows{"abcde", "fghi#", "#####"}));
  EXPECT_EQ(Attrs(), (Rows{"777CC", "C7777", "77777"}));
  ASSERT_TRUE(FillConsoleOutputCharacterA(out, '*', 0, {0, 0}, &done));
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(Text()[0], "abcde");
}

TEST_F(ModelCells, RunStartingOutsideTheBufferDoesNothing) {
  COORD outside[] = {{5, 0}, {0, 3}, {-1, 0}, {0, -1}};
  for (COORD start : outside) {
    DWORD done = 99;
    char text[4];
    WORD attr = 1;
    ASSERT_TRUE(ReadConsoleOutputCharacterA(out, text, 4, start, &done));
    EXPECT_EQ(done, 0u);
    ASSERT_TRUE(WriteConsoleOutputAttribute(out, &attr, 1, start, &done));
    EXPECT_EQ(done, 0u);
    ASSERT_TRUE(FillConsoleOutputCharacterA(out, '#', 4, start, &done));
    EXPECT_EQ(done, 0u);
  }
  EXPECT_EQ(Text(), (Rows{"abcde", "fghij", "klmno"}));
}

TEST_F(ModelCells, ScrollMovesFillsAndClips) {
  struct Case {
    const char *what;
    SMALL_RECT scroll;
    bool clipped;
    SMALL_RECT clip;
    COORD dest;
    Rows screen;
  } cases[] = {
      {"up one row", {0, 1, 4, 2}, false, {}, {0, 0}, {"fghij", "klmno", "....."}},
      {"down one row, overlapping", {0, 0, 4, 1}, false, {}, {0, 1}, {".....", "abcde", "fghij"}},
      {"right in its own row", {0, 0, 3, 0}, false, {}, {1, 0}, {".abcd", "fghij", "klmno"}},
      {"left in its own row", {1, 0, 4, 0}, false, {}, {0, 0}, {"bcde.", "fghij", "klmno"}},
      {"onto itself", {0, 0, 4, 2}, false, {}, {0, 0}, {"abcde", "fghij", "klmno"}},
      {"down within a clip", {0, 0, 4, 2}, true, {1, 0, 3, 2}, {0, 1}, {"a...e", "fbcdj", "kghio"}},
      {"source clipped to the buffer keeps its offset",
       {-2, 0, 2, 0},
       false,
       {},
       {0, 1},
       {"...de", "fgabc", "klmno"}},
      {"target clipped to the buffer", {0, 0, 4, 0}, false, {}, {3, 2}, {".....", "fghij", "klmab"}},
      {"clip outside the buffer changes nothing",
       {0, 0, 4, 2},
       true,
       {6, 0, 9, 2},
       {1, 1},
       {"abcde", "fghij", "klmno"}},
      {"empty clip changes nothing",
       {0, 0, 4, 2},
       true,
       {32767, 0, -32768, 10},
       {1, 1},
       {"abcde", "fghij", "klmno"}},
      {"scroll rectangle outside the buffer", {5, 0, 9, 2}, false, {}, {0, 0}, {"abcde", "fghij", "klmno"}},
      {"far away: all filled", {1, 1, 3, 1}, false, {}, {-100, 200}, {"abcde", "f...j", "klmno"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Draw({"abcde", "fghij", "klmno"});
    CHAR_INFO fill{};
    fill.Char.AsciiChar = '.';
    fill.Attributes = 0x1F;
    ASSERT_TRUE(ScrollConsoleScreenBufferA(out, &c.scroll, c.clipped ? &c.clip : nullptr, c.dest, &fill));
    EXPECT_EQ(Text(), c.screen);
  }
}

TEST_F(ModelCells, ScrollFillsWithTheWholeFillCell) {
  SMALL_RECT scroll{0, 1, 4, 2};
  CHAR_INFO fill{};
  fill.Char.AsciiChar = ' ';
  fill.Attributes = 0x4E;
  ASSERT_TRUE(ScrollConsoleScreenBufferA(out, &scroll, nullptr, {0, 0}, &fill));
  EXPECT_EQ(Attrs(), (Rows{"77777", "77777", "EEEEE"}));
  EXPECT_EQ(Screen().At(0, 2).Attributes, 0x4E);
}

TEST_F(ModelCells, AccessAndHandleFailures) {
  model::ScreenBuffer *screen = &Screen();
  HANDLE readOnly = model::NewHandle({model::ObjectKind::Screen, GENERIC_READ, screen, -1});
  HANDLE writeOnly = model::NewHandle({model::ObjectKind::Screen, GENERIC_WRITE, screen, -1});
  HANDLE input = model::TheConsole().stdIn;
  std::vector<CHAR_INFO> array = Cells({"X"});
  char text[4];
  WORD attr = 1;
  CHAR_INFO fill{};
  SMALL_RECT all{0, 0, 4, 2};
  struct Op {
    const char *what;
    bool reads;
    std::function<BOOL(HANDLE)> call;
  } ops[] = {
      {"ReadConsoleOutputA", true,
       [&](HANDLE h) {
         SMALL_RECT r{0, 0, 0, 0};
         return ReadConsoleOutputA(h, array.data(), {1, 1}, {0, 0}, &r);
       }},
      {"WriteConsoleOutputA", false,
       [&](HANDLE h) {
         SMALL_RECT r{0, 0, 0, 0};
         return WriteConsoleOutputA(h, array.data(), {1, 1}, {0, 0}, &r);
       }},
      {"ReadConsoleOutputCharacterA", true,
       [&](HANDLE h) {
         DWORD n;
         return ReadConsoleOutputCharacterA(h, text, 4, {0, 0}, &n);
       }},
      {"ReadConsoleOutputAttribute", true,
       [&](HANDLE h) {
         DWORD n;
         return ReadConsoleOutputAttribute(h, &attr, 1, {0, 0}, &n);
       }},
      {"WriteConsoleOutputCharacterA", false,
       [&](HANDLE h) {
         DWORD n;
         return WriteConsoleOutputCharacterA(h, "X", 1, {0, 0}, &n);
       }},
      {"WriteConsoleOutputAttribute", false,
       [&](HANDLE h) {
         DWORD n;
         return WriteConsoleOutputAttribute(h, &attr, 1, {0, 0}, &n);
       }},
      {"FillConsoleOutputCharacterA", false,
       [&](HANDLE h) {
         DWORD n;
         return FillConsoleOutputCharacterA(h, 'X', 1, {0, 0}, &n);
       }},
      {"FillConsoleOutputAttribute", false,
       [&](HANDLE h) {
         DWORD n;
         return FillConsoleOutputAttribute(h, 1, 1, {0, 0}, &n);
       }},
      {"ScrollConsoleScreenBufferA", false,
       [&](HANDLE h) {
         return ScrollConsoleScreenBufferA(h, &all, nullptr, {1, 0}, &fill);
       }},
  };
  for (const Op &op : ops) {
    SCOPED_TRACE(op.what);
    Draw({"abcde", "fghij", "klmno"});
    HANDLE denied = op.reads ? writeOnly : readOnly;
    HANDLE allowed = op.reads ? readOnly : writeOnly;
    SetLastError(0);
    EXPECT_FALSE(op.call(denied));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    for (HANDLE bad : {HANDLE(nullptr), input, HANDLE(uintptr_t(0x7FF0))}) {
      SetLastError(0);
      EXPECT_FALSE(op.call(bad));
      EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    }
    EXPECT_EQ(Text(), (Rows{"abcde", "fghij", "klmno"}));
    EXPECT_TRUE(op.call(allowed));
  }
}

}  // namespace
