// The console model's buffer-size, window, cursor and information rules.
#include <gtest/gtest.h>

#include "platform/posix/model/info.h"
#include "platform/posix/model/model.h"

namespace {

using model::ScreenBuffer;
using model::TheConsole;

struct Rect {
  int left, top, right, bottom;
  bool operator==(const Rect &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Rect &r) {
  return os << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}

Rect ToRect(const SMALL_RECT &r) { return {r.Left, r.Top, r.Right, r.Bottom}; }

class ModelInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    model::ModelInit({20, 5}, nullptr);
    out = TheConsole().stdOut;
    buffer = TheConsole().active;
  }
  Rect Window() const { return ToRect(buffer->window); }
  void Grow(SHORT x, SHORT y) { ASSERT_TRUE(SetConsoleScreenBufferSize(out, {x, y})); }
  // Writes a distinct character into every cell, so moves can be seen.
  void Pattern() {
    for (int y = 0; y < buffer->size.Y; y++)
      for (int x = 0; x < buffer->size.X; x++) buffer->At(x, y).Char.AsciiChar = char('a' + (x + y) % 26);
  }
  HANDLE out = nullptr;
  ScreenBuffer *buffer = nullptr;
};

TEST_F(ModelInfoTest, InfoReportsBufferAndMaximumWindow) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  ASSERT_TRUE(GetConsoleScreenBufferInfo(out, &info));
  EXPECT_EQ(info.dwSize.X, 20);
  EXPECT_EQ(info.dwSize.Y, 5);
  EXPECT_EQ(ToRect(info.srWindow), (Rect{0, 0, 19, 4}));
  EXPECT_EQ(info.wAttributes, 7);

  // The maximum window is the smaller of the buffer and the largest window.
  TheConsole().largestWindow = {30, 8};
  Grow(40, 6);
  ASSERT_TRUE(GetConsoleScreenBufferInfo(out, &info));
  EXPECT_EQ(info.dwMaximumWindowSize.X, 30);
  EXPECT_EQ(info.dwMaximumWindowSize.Y, 6);

  EXPECT_FALSE(GetConsoleScreenBufferInfo(nullptr, &info));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(GetConsoleScreenBufferInfo(TheConsole().stdIn, &info));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

TEST_F(ModelInfoTest, ExtendedInfoChecksItsSize) {
  CONSOLE_SCREEN_BUFFER_INFOEX info{};
  info.cbSize = sizeof info - 4;
  EXPECT_FALSE(GetConsoleScreenBufferInfoEx(out, &info));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(SetConsoleScreenBufferInfoEx(out, &info));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));

  info.cbSize = sizeof info;
  ASSERT_TRUE(GetConsoleScreenBufferInfoEx(out, &info));
  EXPECT_EQ(info.wPopupAttributes, 0xF5);
  EXPECT_FALSE(info.bFullscreenSupported);
  for (int i = 0; i < 16; i++) EXPECT_EQ(info.ColorTable[i], model::kDefaultPalette[i]) << i;
}

TEST_F(ModelInfoTest, ExtendedSetTakesWindowEdgesAsExclusive) {
  CONSOLE_SCREEN_BUFFER_INFOEX info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetConsoleScreenBufferInfoEx(out, &info));
  ASSERT_TRUE(SetConsoleScreenBufferInfoEx(out, &info));
  EXPECT_EQ(Window(), (Rect{0, 0, 18, 3}));

  // One more on each far edge keeps the window as it was.
  ASSERT_TRUE(GetConsoleScreenBufferInfoEx(out, &info));
  info.srWindow.Right = SHORT(info.srWindow.Right + 2);
  info.srWindow.Bottom = SHORT(info.srWindow.Bottom + 2);
  ASSERT_TRUE(SetConsoleScreenBufferInfoEx(out, &info));
  EXPECT_EQ(Window(), (Rect{0, 0, 19, 4}));

  // Larger than the largest window, or empty: the nearest size that can be.
  info.srWindow = {-3, 0, 100, 0};
  ASSERT_TRUE(SetConsoleScreenBufferInfoEx(out, &info));
  EXPECT_EQ(Window(), (Rect{0, 0, 19, 0}));
}

TEST_F(ModelInfoTest, ExtendedSetAppliesEveryMember) {
  CONSOLE_SCREEN_BUFFER_INFOEX info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetConsoleScreenBufferInfoEx(out, &info));
  info.dwSize = {30, 10};
  info.dwCursorPosition = {25, 9};
  info.wAttributes = 0x1E;
  info.wPopupAttributes = 0x3F;
  info.srWindow = {4, 3, 14, 8};
  info.ColorTable[2] = 0x00FF00;
  info.ColorTable[9] = model::kDefaultPalette[9];
  ASSERT_TRUE(SetConsoleScreenBufferInfoEx(out, &info));
  EXPECT_EQ(buffer->size.X, 30);
  EXPECT_EQ(buffer->size.Y, 10);
  EXPECT_EQ(buffer->cursor.X, 25);
  EXPECT_EQ(buffer->cursor.Y, 9);
  EXPECT_EQ(buffer->attributes, 0x1E);
  EXPECT_EQ(buffer->popupAttributes, 0x3F);
  EXPECT_EQ(Window(), (Rect{4, 3, 13, 7}));
  EXPECT_EQ(buffer->palette[2], COLORREF(0x00FF00));
  EXPECT_EQ(buffer->paletteChanged, 1u << 2);

  // Back to the defaults: nothing differs any more.
  std::copy(std::begin(model::kDefaultPalette), std::end(model::kDefaultPalette), info.ColorTable);
  info.dwSize = {0, 10};
  EXPECT_FALSE(SetConsoleScreenBufferInfoEx(out, &info));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(buffer->paletteChanged, 1u << 2) << "a refused record changes nothing";
  info.dwSize = {30, 10};
  ASSERT_TRUE(SetConsoleScreenBufferInfoEx(out, &info));
  EXPECT_EQ(buffer->paletteChanged, 0u);

  // A smaller buffer pulls the cursor and the window inside.
  info.dwSize = {12, 4};
  info.srWindow = {8, 2, 18, 6};
  ASSERT_TRUE(SetConsoleScreenBufferInfoEx(out, &info));
  EXPECT_EQ(buffer->cursor.X, 11);
  EXPECT_EQ(buffer->cursor.Y, 3);
  EXPECT_EQ(Window(), (Rect{2, 0, 11, 3}));
}

TEST_F(ModelInfoTest, BufferSizeRules) {
  struct Case {
    SHORT x, y;
    bool ok;
    DWORD error;
  } cases[] = {
      {20, 5, true, 0},
      {19, 5, false, ERROR_INVALID_PARAMETER},  // narrower than the window
      {20, 4, false, ERROR_INVALID_PARAMETER},  // lower than the window
      {-20, 5, false, ERROR_INVALID_PARAMETER},
      {32767, 32767, false, ERROR_NOT_ENOUGH_MEMORY},
      {300, 200, true, 0},
  };
  for (const Case &c : cases) {
    SetLastError(0);
    EXPECT_EQ(SetConsoleScreenBufferSize(out, {c.x, c.y}) != FALSE, c.ok) << c.x << "x" << c.y;
    EXPECT_EQ(GetLastError(), c.error) << c.x << "x" << c.y;
  }
  EXPECT_EQ(buffer->size.X, 300);
  EXPECT_EQ(buffer->storage.size(), size_t(300 * 200));
  EXPECT_FALSE(SetConsoleScreenBufferSize(nullptr, {30, 10}));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

TEST_F(ModelInfoTest, ResizeKeepsCellsAndBlanksNewOnes) {
  Pattern();
  buffer->attributes = 0x2C;
  Grow(24, 7);
  EXPECT_EQ(buffer->At(3, 2).Char.AsciiChar, 'f');
  EXPECT_EQ(buffer->At(19, 4).Char.AsciiChar, char('a' + 23 % 26));
  EXPECT_EQ(buffer->At(19, 4).Attributes, 7);
  EXPECT_EQ(buffer->At(22, 1).Char.AsciiChar, ' ');
  EXPECT_EQ(buffer->At(22, 1).Attributes, 0x2C);
  EXPECT_EQ(buffer->At(0, 6).Attributes, 0x2C);

  // Shrinking drops what no longer fits and keeps the rest in place.
  Grow(21, 6);
  EXPECT_EQ(buffer->At(3, 2).Char.AsciiChar, 'f');
  EXPECT_EQ(buffer->At(20, 5).Char.AsciiChar, ' ');
}

TEST_F(ModelInfoTest, ShrinkingPullsWindowAndCursorInside) {
  Grow(40, 10);
  ASSERT_TRUE(SetConsoleCursorPosition(out, {39, 9}));
  EXPECT_EQ(Window(), (Rect{20, 5, 39, 9}));
  Grow(30, 8);
  EXPECT_EQ(Window(), (Rect{10, 3, 29, 7}));
  EXPECT_EQ(buffer->cursor.X, 29);
  EXPECT_EQ(buffer->cursor.Y, 7);
}

TEST_F(ModelInfoTest, CursorSizeIsAPercentage) {
  CONSOLE_CURSOR_INFO ci{};
  ASSERT_TRUE(GetConsoleCursorInfo(out, &ci));
  EXPECT_EQ(ci.dwSize, 25u);
  EXPECT_TRUE(ci.bVisible);
  struct Case {
    DWORD size;
    bool ok;
  } cases[] = {{0, false}, {1, true}, {100, true}, {101, false}, {DWORD(-1), false}};
  for (const Case &c : cases) {
    CONSOLE_CURSOR_INFO set{c.size, FALSE};
    SetLastError(0);
    EXPECT_EQ(SetConsoleCursorInfo(out, &set) != FALSE, c.ok) << c.size;
    EXPECT_EQ(GetLastError(), c.ok ? 0 : DWORD(ERROR_INVALID_PARAMETER)) << c.size;
  }
  ASSERT_TRUE(GetConsoleCursorInfo(out, &ci));
  EXPECT_EQ(ci.dwSize, 100u);
  EXPECT_FALSE(ci.bVisible);
  CONSOLE_CURSOR_INFO visible{50, 7};
  ASSERT_TRUE(SetConsoleCursorInfo(out, &visible));
  ASSERT_TRUE(GetConsoleCursorInfo(out, &ci));
  EXPECT_EQ(ci.bVisible, TRUE);
}

TEST_F(ModelInfoTest, CursorPositionMovesTheWindowAsLittleAsItTakes) {
  Grow(50, 12);
  struct Case {
    SHORT x, y;
    bool ok;
    Rect window;
  } cases[] = {
      {5, 3, true, {0, 0, 19, 4}},     // inside: the window stays
      {25, 3, true, {6, 0, 25, 4}},    // past the right edge
      {25, 11, true, {6, 7, 25, 11}},  // past the bottom
      {0, 0, true, {0, 0, 19, 4}},     // back to the corner
      {50, 0, false, {0, 0, 19, 4}},   // outside the buffer
      {0, 12, false, {0, 0, 19, 4}},  {-1, 0, false, {0, 0, 19, 4}},
  };
  for (const Case &c : cases) {
    SetLastError(0);
    EXPECT_EQ(SetConsoleCursorPosition(out, {c.x, c.y}) != FALSE, c.ok) << c.x << "," << c.y;
    EXPECT_EQ(GetLastError(), c.ok ? 0 : DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(Window(), c.window) << c.x << "," << c.y;
  }
  EXPECT_EQ(buffer->cursor.X, 0);
}

TEST_F(ModelInfoTest, WindowRules) {
  Grow(40, 10);
  TheConsole().largestWindow = {25, 8};
  struct Case {
    bool absolute;
    Rect rect;
    bool ok;
    Rect window;  // afterwards
  } cases[] = {
      {true, {5, 2, 24, 6}, true, {5, 2, 24, 6}},
      {false, {1, 1, 1, 1}, true, {6, 3, 25, 7}},
      {false, {-2, 0, 0, 0}, true, {4, 3, 25, 7}},   // edges move separately
      {true, {0, 0, 24, 7}, true, {0, 0, 24, 7}},    // the largest window
      {true, {0, 0, 25, 7}, false, {0, 0, 24, 7}},   // wider than the largest
      {true, {0, 0, 9, 8}, false, {0, 0, 24, 7}},    // taller than the largest
      {true, {-1, 0, 9, 4}, false, {0, 0, 24, 7}},   // outside the buffer
      {true, {30, 0, 40, 4}, false, {0, 0, 24, 7}},  // past the right edge
      {true, {30, 5, 39, 10}, false, {0, 0, 24, 7}},
      {true, {5, 2, 5, 6}, false, {0, 0, 24, 7}},  // Right not above Left
      {true, {5, 2, 9, 1}, false, {0, 0, 24, 7}},  // Bottom above Top
      {false, {0, 0, -24, 0}, false, {0, 0, 24, 7}},
      {true, {30, 5, 39, 9}, true, {30, 5, 39, 9}},
  };
  for (const Case &c : cases) {
    SMALL_RECT r{SHORT(c.rect.left), SHORT(c.rect.top), SHORT(c.rect.right), SHORT(c.rect.bottom)};
    SetLastError(0);
    EXPECT_EQ(SetConsoleWindowInfo(out, c.absolute, &r) != FALSE, c.ok) << c.rect;
    EXPECT_EQ(GetLastError(), c.ok ? 0 : DWORD(ERROR_INVALID_PARAMETER)) << c.rect;
    EXPECT_EQ(Window(), c.window) << c.rect;
  }
}

TEST_F(ModelInfoTest, LargestWindowAndFont) {
  TheConsole().largestWindow = {120, 40};
  COORD largest = GetLargestConsoleWindowSize(out);
  EXPECT_EQ(largest.X, 120);
  EXPECT_EQ(largest.Y, 40);
  largest = GetLargestConsoleWindowSize(nullptr);
  EXPECT_EQ(largest.X, 0);
  EXPECT_EQ(largest.Y, 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));

  CONSOLE_FONT_INFO font{};
  for (BOOL maximum : {FALSE, TRUE}) {
    ASSERT_TRUE(GetCurrentConsoleFont(out, maximum, &font));
    EXPECT_EQ(font.nFont, 0u);
    EXPECT_EQ(font.dwFontSize.X, 8);
    EXPECT_EQ(font.dwFontSize.Y, 16);
  }
  EXPECT_FALSE(GetCurrentConsoleFont(nullptr, FALSE, &font));
}

TEST_F(ModelInfoTest, HistoryIsKeptByTheConsole) {
  CONSOLE_HISTORY_INFO history{sizeof history, 0, 0, 0};
  ASSERT_TRUE(GetConsoleHistoryInfo(&history));
  EXPECT_EQ(history.HistoryBufferSize, 50u);
  EXPECT_EQ(history.NumberOfHistoryBuffers, 4u);

  CONSOLE_HISTORY_INFO set{sizeof set, 999, 7, HISTORY_NO_DUP_FLAG};
  ASSERT_TRUE(SetConsoleHistoryInfo(&set));
  CONSOLE_HISTORY_INFO got{sizeof got, 0, 0, 0};
  ASSERT_TRUE(GetConsoleHistoryInfo(&got));
  EXPECT_EQ(got.HistoryBufferSize, 999u);
  EXPECT_EQ(got.NumberOfHistoryBuffers, 7u);
  EXPECT_EQ(got.dwFlags, DWORD(HISTORY_NO_DUP_FLAG));

  CONSOLE_HISTORY_INFO wrong{12, 1, 1, 0};
  EXPECT_FALSE(SetConsoleHistoryInfo(&wrong));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(GetConsoleHistoryInfo(&wrong));
  EXPECT_EQ(TheConsole().history.HistoryBufferSize, 999u);
}

TEST_F(ModelInfoTest, NoSelectionAndNoConsoleWithoutABuffer) {
  CONSOLE_SELECTION_INFO selection{7, {1, 2}, {1, 2, 3, 4}};
  ASSERT_TRUE(GetConsoleSelectionInfo(&selection));
  EXPECT_EQ(selection.dwFlags, DWORD(CONSOLE_NO_SELECTION));
  EXPECT_EQ(selection.dwSelectionAnchor.X, 0);
  EXPECT_EQ(ToRect(selection.srSelection), (Rect{0, 0, 0, 0}));

  model::ModelSetFileStdHandles();
  CONSOLE_HISTORY_INFO history{sizeof history, 0, 0, 0};
  EXPECT_FALSE(GetConsoleHistoryInfo(&history));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(SetConsoleHistoryInfo(&history));
  EXPECT_FALSE(GetConsoleSelectionInfo(&selection));
  CONSOLE_SCREEN_BUFFER_INFO info{};
  EXPECT_FALSE(GetConsoleScreenBufferInfo(TheConsole().stdOut, &info));
}

}  // namespace
