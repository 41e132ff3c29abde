// Rectangle copies, runs and scrolling of the console model, on a 5x3 screen
// buffer drawn as text: one string per row, one character per cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/posix/model/model.h"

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

// Random rectangles, coordinates and counts on small screen buffers, the
// 16-bit extremes among them, each checked cell by cell against the plain
// rule of its operation. Arrays are sized exactly, so under the sanitizers a
// cell touched past either end fails at once.
class ModelCellsRandom : public ::testing::Test {
 protected:
  std::mt19937 random{20261222};

  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); }
  SHORT Short() {
    static const SHORT extremes[] = {-32768, -32767, -1, 32766, 32767};
    return Pick(0, 9) == 0 ? extremes[Pick(0, 4)] : SHORT(Pick(-8, 8));
  }
  COORD Coord() { return {Short(), Short()}; }
  SMALL_RECT Rect() { return {Short(), Short(), Short(), Short()}; }

  // A fresh console whose cells are all different, its rows scrolled round
  // the ring of storage by a random count first.
  model::ScreenBuffer &NewScreen() {
    model::ModelInit({SHORT(Pick(1, 7)), SHORT(Pick(1, 5))}, nullptr);
    model::ScreenBuffer &screen = *model::TheConsole().active;
    for (int n = Pick(0, screen.size.Y - 1); n > 0; --n) screen.ScrollUp(Cell(0, 0));
    for (size_t i = 0; i < Cells(screen).size(); ++i)
      screen.At(int(i % screen.size.X), int(i / screen.size.X)) = Cell(i, 0x100);
    return screen;
  }
  // The buffer's cells in reading order.
  static std::vector<CHAR_INFO> Cells(model::ScreenBuffer &screen) {
    std::vector<CHAR_INFO> cells;
    for (int y = 0; y < screen.size.Y; ++y)
      cells.insert(cells.end(), screen.Row(y), screen.Row(y) + screen.size.X);
    return cells;
  }
  static CHAR_INFO Cell(size_t i, WORD tag) {
    CHAR_INFO cell{};
    cell.Char.UnicodeChar = WCHAR(i);
    cell.Attributes = tag;
    return cell;
  }
  static bool Same(const CHAR_INFO &a, const CHAR_INFO &b) {
    return a.Char.UnicodeChar == b.Char.UnicodeChar && a.Attributes == b.Attributes;
  }
};

TEST_F(ModelCellsRandom, RectangleCopiesTouchExactlyTheCellsThatCorrespond) {
  for (int round = 0; round < 3000; ++round) {
    model::ScreenBuffer &screen = NewScreen();
    HANDLE out = model::TheConsole().stdOut;
    COORD arraySize{SHORT(Pick(-2, 5)), SHORT(Pick(-2, 5))};
    size_t arrayCells = arraySize.X > 0 && arraySize.Y > 0 ? size_t(arraySize.X * arraySize.Y) : 0;
    // An array without cells still has an address: one cell that must not change.
    std::vector<CHAR_INFO> array(std::max<size_t>(arrayCells, 1));
    for (size_t i = 0; i < array.size(); ++i) array[i] = Cell(i, 0x200);
    const std::vector<CHAR_INFO> screenBefore = Cells(screen), arrayBefore = array;
    COORD coord = Coord();
    const SMALL_RECT request = Rect();
    bool write = Pick(0, 1) == 1;
    SMALL_RECT region = request;
    ASSERT_TRUE(write ? WriteConsoleOutputA(out, array.data(), arraySize, coord, &region)
                      : ReadConsoleOutputA(out, array.data(), arraySize, coord, &region));

    // The cells a copy should touch, and the rectangle they make.
    int left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
    std::vector<CHAR_INFO> screenWant = screenBefore, arrayWant = arrayBefore;
    for (int y = 0; y < screen.size.Y; ++y) {
      for (int x = 0; x < screen.size.X; ++x) {
        int ax = coord.X + x - request.Left, ay = coord.Y + y - request.Top;
        bool copied = x >= request.Left && x <= request.Right && y >= request.Top && y <= request.Bottom &&
                      ax >= 0 && ax < arraySize.X && ay >= 0 && ay < arraySize.Y;
        if (!copied) continue;
        size_t s = size_t(y * screen.size.X + x), a = size_t(ay * arraySize.X + ax);
        if (write)
          screenWant[s] = arrayBefore[a];
        else
          arrayWant[a] = screenBefore[s];
        left = std::min(left, x), top = std::min(top, y), right = std::max(right, x),
        bottom = std::max(bottom, y);
      }
    }
    SCOPED_TRACE(::testing::Message()
                 << "round " << round << (write ? " write" : " read") << " screen " << screen.size.X << "x"
                 << screen.size.Y << " array " << arraySize.X << "x" << arraySize.Y << " coord " << coord.X
                 << "," << coord.Y << " region " << request.Left << "," << request.Top << "," << request.Right
                 << "," << request.Bottom);
    if (left == INT32_MAX) {
      ExpectRect(region, request.Left, request.Top, SHORT(request.Left - 1), SHORT(request.Top - 1));
    } else {
      ExpectRect(region, left, top, right, bottom);
    }
    const std::vector<CHAR_INFO> after = Cells(screen);
    for (size_t i = 0; i < screenWant.size(); ++i) ASSERT_TRUE(Same(after[i], screenWant[i])) << i;
    for (size_t i = 0; i < arrayWant.size(); ++i) ASSERT_TRUE(Same(array[i], arrayWant[i])) << i;
  }
}

TEST_F(ModelCellsRandom, RunsHandleTheCellsFromTheStartToTheEndAtMost) {
  for (int round = 0; round < 2000; ++round) {
    model::ScreenBuffer &screen = NewScreen();
    HANDLE out = model::TheConsole().stdOut;
    const std::vector<CHAR_INFO> before = Cells(screen);
    COORD start = Coord();
    static const DWORD huge[] = {0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu};
    DWORD length = Pick(0, 4) == 0 ? huge[Pick(0, 2)] : DWORD(Pick(0, 40));
    size_t cells = before.size();
    bool inside = screen.Contains(start.X, start.Y);
    size_t first = inside ? size_t(start.Y * screen.size.X + start.X) : cells;
    DWORD want = DWORD(std::min<size_t>(length, cells - first));
    std::vector<char> chars(std::min<size_t>(length, cells));
    std::vector<WORD> attrs(chars.size());
    for (size_t i = 0; i < chars.size(); ++i) chars[i] = char('A' + i), attrs[i] = WORD(0x300 + i);
    int op = Pick(0, 5);
    SCOPED_TRACE(::testing::Message()
                 << "round " << round << " op " << op << " screen " << screen.size.X << "x" << screen.size.Y
                 << " start " << start.X << "," << start.Y << " length " << length);
    DWORD done = 12345;
    switch (op) {
      case 0:
        ASSERT_TRUE(ReadConsoleOutputCharacterA(out, chars.data(), length, start, &done));
        break;
      case 1:
        ASSERT_TRUE(ReadConsoleOutputAttribute(out, attrs.data(), length, start, &done));
        break;
      case 2:
        ASSERT_TRUE(WriteConsoleOutputCharacterA(out, chars.data(), length, start, &done));
        break;
      case 3:
        ASSERT_TRUE(WriteConsoleOutputAttribute(out, attrs.data(), length, start, &done));
        break;
      case 4:
        ASSERT_TRUE(FillConsoleOutputCharacterA(out, '#', length, start, &done));
        break;
      case 5:
        ASSERT_TRUE(FillConsoleOutputAttribute(out, 0x4E, length, start, &done));
        break;
    }
    ASSERT_EQ(done, want);
    const std::vector<CHAR_INFO> after = Cells(screen);
    for (size_t i = 0; i < cells; ++i) {
      bool inRun = i >= first && i < first + want;
      if (!inRun || op < 2) {
        ASSERT_TRUE(Same(after[i], before[i])) << i;
        continue;
      }
      CHAR_INFO expected = before[i];
      size_t k = i - first;
      if (op == 2) expected.Char.UnicodeChar = WCHAR((unsigned char)chars[k]);
      if (op == 3) expected.Attributes = attrs[k];
      if (op == 4) expected.Char.UnicodeChar = '#';
      if (op == 5) expected.Attributes = 0x4E;
      ASSERT_TRUE(Same(after[i], expected)) << i;
    }
    for (DWORD k = 0; op < 2 && k < want; ++k) {
      if (op == 0) {
        ASSERT_EQ(chars[k], char(before[first + k].Char.UnicodeChar));
      } else {
        ASSERT_EQ(attrs[k], before[first + k].Attributes);
      }
    }
  }
}

TEST_F(ModelCellsRandom, ScrollsPullEachCellFromItsSourceOrFillIt) {
  for (int round = 0; round < 3000; ++round) {
    model::ScreenBuffer &screen = NewScreen();
    HANDLE out = model::TheConsole().stdOut;
    const std::vector<CHAR_INFO> before = Cells(screen);
    SMALL_RECT scroll = Rect(), clip = Rect();
    bool clipped = Pick(0, 1) == 1;
    COORD dest = Coord();
    CHAR_INFO fill = Cell(0xFF, 0x4E);
    SCOPED_TRACE(::testing::Message()
                 << "round " << round << " screen " << screen.size.X << "x" << screen.size.Y << " scroll "
                 << scroll.Left << "," << scroll.Top << "," << scroll.Right << "," << scroll.Bottom
                 << " clip " << (clipped ? "" : "none ") << clip.Left << "," << clip.Top << "," << clip.Right
                 << "," << clip.Bottom << " dest " << dest.X << "," << dest.Y);
    ASSERT_TRUE(ScrollConsoleScreenBufferA(out, &scroll, clipped ? &clip : nullptr, dest, &fill));
    const std::vector<CHAR_INFO> after = Cells(screen);
    int dx = dest.X - scroll.Left, dy = dest.Y - scroll.Top;
    auto inScroll = [&](int x, int y) {
      return screen.Contains(x, y) && x >= scroll.Left && x <= scroll.Right && y >= scroll.Top &&
             y <= scroll.Bottom;
    };
    for (int y = 0; y < screen.size.Y; ++y) {
      for (int x = 0; x < screen.size.X; ++x) {
        size_t i = size_t(y * screen.size.X + x);
        bool inClip = !clipped || (x >= clip.Left && x <= clip.Right && y >= clip.Top && y <= clip.Bottom);
        CHAR_INFO want = before[i];
        if (inClip && inScroll(x - dx, y - dy))
          want = before[size_t((y - dy) * screen.size.X + x - dx)];
        else if (inClip && inScroll(x, y))
          want = fill;
        ASSERT_TRUE(Same(after[i], want)) << x << "," << y;
      }
    }
  }
}

}  // namespace
