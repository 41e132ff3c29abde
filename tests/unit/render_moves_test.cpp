// Each way the renderer moves the cursor: the bytes it writes, what it is
// charged, and the moves it cannot make.
#include <gtest/gtest.h>

#include <string>

#include "platform/posix/terminal/moves.h"

namespace {

using render::moves::Move;
using Way = int (*)(const Move &, std::string *);

struct Case {
  const char *name;
  Way way;
  Move move;
  const char *bytes;  // null: the way cannot make this move
  int cost;
};

namespace mv = render::moves;

const Case kCases[] = {
    {"CUP home", mv::Absolute, {5, 5, 0, 0}, "\x1b[H", 3},
    {"CUP column 0 (charged one over)", mv::Absolute, {5, 5, 0, 9}, "\x1b[10H", 6},
    {"CUP row and column", mv::Absolute, {0, 0, 11, 2}, "\x1b[3;12H", 8},
    {"LF down two", mv::LineFeeds, {3, 1, 3, 3}, "\n\n", 2},
    {"LF cannot go up", mv::LineFeeds, {3, 3, 3, 1}, nullptr, 0},
    {"CUD one leaves out the 1", mv::RowsDown, {0, 1, 0, 2}, "\x1b[B", 3},
    {"CUD twelve", mv::RowsDown, {0, 1, 0, 13}, "\x1b[12B", 5},
    {"CUU three", mv::RowsUp, {0, 4, 0, 1}, "\x1b[3A", 4},
    {"CUU cannot go down", mv::RowsUp, {0, 1, 0, 4}, nullptr, 0},
    {"VPA", mv::RowAbsolute, {0, 1, 0, 19}, "\x1b[20d", 5},
    {"VPA needs another row", mv::RowAbsolute, {0, 4, 7, 4}, nullptr, 0},
    {"CR", mv::CarriageReturn, {9, 0, 0, 0}, "\r", 1},
    {"CR only to column 0", mv::CarriageReturn, {9, 0, 1, 0}, nullptr, 0},
    {"CHA", mv::ColumnAbsolute, {9, 0, 40, 0}, "\x1b[41G", 5},
    {"CUF", mv::ColumnsRight, {2, 0, 7, 0}, "\x1b[5C", 4},
    {"CUF needs the column", mv::ColumnsRight, {2, 0, 7, 0, false}, nullptr, 0},
    {"BS three", mv::Backspaces, {7, 0, 4, 0}, "\b\b\b", 3},
    {"BS cannot go right", mv::Backspaces, {4, 0, 7, 0}, nullptr, 0},
    {"CUB", mv::ColumnsLeft, {17, 0, 4, 0}, "\x1b[13D", 5},
    {"CR then CUF", mv::ReturnThenRight, {70, 0, 1, 0}, "\r\x1b[C", 4},
    {"CR then CUF works without the column", mv::ReturnThenRight, {0, 0, 30, 0, false}, "\r\x1b[30C", 6},
};

TEST(RenderMoves, EachWayWritesWhatItIsCharged) {
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.name);
    std::string out = "<";
    int cost = c.way(c.move, nullptr);
    int written = c.way(c.move, &out);
    EXPECT_EQ(cost, written);
    if (!c.bytes) {
      EXPECT_EQ(cost, mv::kCannot);
      EXPECT_EQ(out, "<");
      continue;
    }
    EXPECT_EQ(out, std::string("<") + c.bytes);
    EXPECT_EQ(cost, c.cost);
  }
}

// A 6x2 terminal whose first row shows "ab" in light grey on black and "c"
// in red, with the pen at light grey on black.
render::Screen OverwriteScreen(uint32_t colour[16]) {
  render::Screen s;
  s.width = 6;
  s.height = 2;
  s.front.assign(12, render::kUnknown);
  for (int i = 0; i < 16; i++) colour[i] = uint32_t(render::AnsiIndex(i));
  s.front[0] = 'a' | 0x07u << 16;
  s.front[1] = 'b' | 0x07u << 16;
  s.front[2] = 'c' | 0x04u << 16;
  s.front[3] = 0xDB | 0x07u << 16;  // a full block: three UTF-8 bytes
  s.penKnown = true;
  s.penFg = colour[7];
  s.penBg = colour[0];
  return s;
}

TEST(RenderMoves, OverwriteWritesTheGlyphsTheTerminalShows) {
  uint32_t colour[16];
  render::Screen s = OverwriteScreen(colour);
  std::string out;
  EXPECT_EQ(mv::Overwrite(s, colour, {0, 0, 2, 0}, 10, &out), 2);
  EXPECT_EQ(out, "ab");
  // A glyph in another colour than the pen's cannot be written again as is.
  EXPECT_EQ(mv::Overwrite(s, colour, {0, 0, 3, 0}, 10, nullptr), mv::kCannot);
  // Neither can a cell whose content is unknown, nor one left of the cursor.
  EXPECT_EQ(mv::Overwrite(s, colour, {3, 0, 5, 0}, 10, nullptr), mv::kCannot);
  EXPECT_EQ(mv::Overwrite(s, colour, {2, 0, 0, 0}, 10, nullptr), mv::kCannot);
}

TEST(RenderMoves, OverwriteCountsGlyphBytesAndStopsPastTheLimit) {
  uint32_t colour[16];
  render::Screen s = OverwriteScreen(colour);
  s.front[2] = 'c' | 0x07u << 16;
  std::string out;
  EXPECT_EQ(mv::Overwrite(s, colour, {1, 0, 4, 0}, 10, &out), 5);
  EXPECT_EQ(out, "bc\xe2\x96\x88");
  out.clear();
  EXPECT_GT(mv::Overwrite(s, colour, {1, 0, 4, 0}, 2, &out), 2);
  EXPECT_EQ(out, "");
  // Without the column there is nothing to overwrite from.
  EXPECT_EQ(mv::Overwrite(s, colour, {0, 0, 2, 0, false}, 10, nullptr), mv::kCannot);
}

}  // namespace
