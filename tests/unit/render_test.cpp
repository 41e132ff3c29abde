// The renderer, checked by feeding what it writes to libvterm and comparing
// the emulator's screen (glyphs, colours, attributes, cursor, title, palette
// slots) with the console window it was asked to show.
#include "platform/posix/terminal/render.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/posix/cp437.h"
#include "platform/posix/glyphs.h"
#include "platform/posix/model/model.h"
#include "tests/pty/vterm_screen.h"

namespace {

using render::ColourMode;

// The ANSI colour of each console colour index (console: blue bit 0, red bit
// 2; ANSI: red bit 0, blue bit 2).
const int kAnsi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

// A console window onto a buffer, as the front end hands it to the renderer.
struct Window {
  int bufWidth, bufHeight;
  std::vector<CHAR_INFO> cells;
  int left = 0, top = 0, width, height;
  COLORREF palette[16];
  uint16_t changed = 0;
  bool cursorVisible = true;
  int cursorX = 0, cursorY = 0;
  DWORD cursorSize = 25;
  std::string title = "cellua";

  Window(int w, int h, int bw, int bh) : bufWidth(bw), bufHeight(bh), width(w), height(h) {
    cells.assign(size_t(bw) * size_t(bh), Cell(' ', 0x07));
    std::copy(model::kDefaultPalette, model::kDefaultPalette + 16, palette);
  }
  static CHAR_INFO Cell(int ch, int attr) {
    CHAR_INFO c{};
    c.Char.AsciiChar = char(ch);
    c.Attributes = WORD(attr);
    return c;
  }
  CHAR_INFO &At(int x, int y) { return cells[size_t(top + y) * size_t(bufWidth) + size_t(left + x)]; }
  void Text(int x, int y, std::string_view s, int attr) {
    for (char c : s) At(x++, y) = Cell(uint8_t(c), attr);
  }
  render::Frame Frame() const {
    render::Frame f;
    f.cells = &cells[size_t(top) * size_t(bufWidth) + size_t(left)];
    f.stride = bufWidth;
    f.width = width;
    f.height = height;
    f.palette = palette;
    f.paletteChanged = changed;
    f.cursorVisible = cursorVisible;
    f.cursorX = cursorX;
    f.cursorY = cursorY;
    f.cursorSize = cursorSize;
    f.title = title;
    return f;
  }
};

// What a terminal lacking a feature makes of the renderer's bytes.
using Quirk = std::string (*)(const std::string &);

// The Linux console has no SU and SD: it ignores them.
std::string WithoutScrollSequences(const std::string &bytes) {
  std::string kept;
  for (size_t i = 0; i < bytes.size(); i++) {
    size_t end = i + 2;
    if (bytes.compare(i, 2, "\x1b[") == 0) {
      while (end < bytes.size() && isdigit(uint8_t(bytes[end]))) end++;
      if (end < bytes.size() && (bytes[end] == 'S' || bytes[end] == 'T')) {
        i = end;
        continue;
      }
    }
    kept += bytes[i];
  }
  return kept;
}

// GNU screen without bce erases in the default colours, not the pen's:
// each erase as if done between saving and restoring the pen, reset.
std::string WithoutBackgroundErase(const std::string &bytes) {
  std::string shown;
  for (size_t i = 0; i < bytes.size();) {
    size_t n = bytes.compare(i, 3, "\x1b[K") == 0 ? 3 : bytes.compare(i, 4, "\x1b[2J") == 0 ? 4 : 0;
    if (n == 0) {
      shown += bytes[i++];
      continue;
    }
    shown += "\x1b\x37\x1b[0m" + bytes.substr(i, n) + "\x1b\x38";  // DECSC, SGR 0, the erase, DECRC
    i += n;
  }
  return shown;
}

struct Rig {
  Window win;
  render::Screen screen;
  VtScreen vt;
  std::string out;
  Quirk quirk = nullptr;

  Rig(int w, int h, ColourMode mode = ColourMode::Palette, int bw = 0, int bh = 0)
      : win(w, h, bw ? bw : w, bh ? bh : h), vt(w, h) {
    screen.mode = mode;
  }

  size_t Present() {
    out.clear();
    render::Present(screen, win.Frame(), out);
    vt.Feed(quirk ? quirk(out) : out);
    return out.size();
  }

  bool ColourIs(const VTermColor &got, int index) const {
    bool changed = (win.changed >> index) & 1;
    COLORREF rgb = win.palette[index];
    if (changed && screen.mode == ColourMode::TrueColour)
      return VTERM_COLOR_IS_RGB(&got) && got.rgb.red == (rgb & 0xFF) &&
             got.rgb.green == ((rgb >> 8) & 0xFF) && got.rgb.blue == ((rgb >> 16) & 0xFF);
    int want = changed && screen.mode == ColourMode::Indexed256 ? render::Nearest256(rgb) : kAnsi[index];
    return VTERM_COLOR_IS_INDEXED(&got) && !(got.type & VTERM_COLOR_DEFAULT_MASK) && got.indexed.idx == want;
  }

  ::testing::AssertionResult Shows() const {
    for (int y = 0; y < win.height; y++) {
      for (int x = 0; x < win.width; x++) {
        const CHAR_INFO &c = const_cast<Window &>(win).At(x, y);
        uint8_t ch = uint8_t(c.Char.AsciiChar);
        int attr = c.Attributes;
        VTermScreenCell cell = vt.Cell(x, y);
        uint32_t got = cell.chars[0] ? cell.chars[0] : 0x20;
        bool flags = attr & (COMMON_LVB_REVERSE_VIDEO | COMMON_LVB_UNDERSCORE);
        bool blank = (ch == 0 || ch == ' ') && !flags;
        auto fail = [&](const char *what) {
          return ::testing::AssertionFailure() << what << " at " << x << "," << y << ": byte " << int(ch)
                                               << " attr " << std::hex << attr << " shows U+" << got;
        };
        if (got != cp437::kToUnicode[ch]) return fail("glyph");
        if (cell.width != 1) return fail("width");
        if (!ColourIs(cell.bg, (attr >> 4) & 15)) return fail("background");
        if (!blank && !ColourIs(cell.fg, attr & 15)) return fail("foreground");
        if (bool(cell.attrs.reverse) != bool(attr & COMMON_LVB_REVERSE_VIDEO)) return fail("reverse");
        if (bool(cell.attrs.underline) != bool(attr & COMMON_LVB_UNDERSCORE)) return fail("underline");
      }
    }
    bool cursorIn = win.cursorVisible && win.cursorX >= 0 && win.cursorY >= 0 && win.cursorX < win.width &&
                    win.cursorY < win.height;
    if (vt.cursorVisible != cursorIn) return ::testing::AssertionFailure() << "cursor visibility";
    if (cursorIn) {
      VTermPos pos = vt.Cursor();
      if (pos.col != win.cursorX || pos.row != win.cursorY)
        return ::testing::AssertionFailure()
               << "cursor at " << pos.col << "," << pos.row << " not " << win.cursorX << "," << win.cursorY;
      int shape = win.cursorSize >= 50 ? VTERM_PROP_CURSORSHAPE_BLOCK : VTERM_PROP_CURSORSHAPE_UNDERLINE;
      if (vt.cursorShape != shape) return ::testing::AssertionFailure() << "cursor shape";
    }
    if (vt.title != render::TerminalTitle(win.title))
      return ::testing::AssertionFailure() << "title " << vt.title;
    std::map<int, uint32_t> slots;
    if (screen.mode == ColourMode::Palette)
      for (int i = 0; i < 16; i++)
        if ((win.changed >> i) & 1) {
          COLORREF c = win.palette[i];
          slots[kAnsi[i]] = (c & 0xFF) << 16 | (c & 0xFF00) | ((c >> 16) & 0xFF);
        }
    if (vt.slots != slots) return ::testing::AssertionFailure() << "palette slots";
    return ::testing::AssertionSuccess();
  }
};

// Only these control bytes may appear: ESC starts sequences, BEL ends OSC,
// CR, LF and BS move the cursor.
bool OnlySafeControls(const std::string &bytes) {
  for (unsigned char b : bytes)
    if ((b < 0x20 && b != 0x1B && b != '\a' && b != '\r' && b != '\n' && b != '\b') || b == 0x7F)
      return false;
  return true;
}

void Pattern(Window &w) {
  static const char text[] = "The quick brown fox jumps over the lazy dog. 0123456789 ";
  for (int y = 0; y < w.height; y++)
    for (int x = 0; x < w.width; x++) w.At(x, y) = Window::Cell(text[(x + y * 7) % (sizeof text - 1)], 0x07);
}

TEST(Render, FirstScreenOfTextCostsAboutOneBytePerCell) {
  Rig r(80, 25);
  Pattern(r.win);
  size_t bytes = r.Present();
  EXPECT_TRUE(r.Shows());
  EXPECT_LE(double(bytes) / (80 * 25), 1.05);
  EXPECT_TRUE(OnlySafeControls(r.out));
  EXPECT_EQ(r.Present(), 0u) << "an unchanged present writes nothing";
}

TEST(Render, EveryByteShowsItsGlyphAndNoRawControl) {
  Rig r(32, 8);
  for (int b = 0; b < 256; b++) r.win.At(b % 32, b / 32) = Window::Cell(b, 0x1E);
  r.Present();
  EXPECT_TRUE(r.Shows());
  EXPECT_TRUE(OnlySafeControls(r.out));
}

TEST(Render, EveryAttributeShowsItsColoursAndFlags) {
  Rig r(64, 20);
  for (int a = 0; a < 256; a++) {
    r.win.At(a % 64, a / 64) = Window::Cell('A' + a % 26, a);
    r.win.At(a % 64, 4 + a / 64) = Window::Cell(' ', a);
    r.win.At(a % 64, 8 + a / 64) = Window::Cell('x', a | COMMON_LVB_REVERSE_VIDEO);
    r.win.At(a % 64, 12 + a / 64) = Window::Cell(0, a | COMMON_LVB_UNDERSCORE);
    r.win.At(a % 64, 16 + a / 64) = Window::Cell('#', a | 0x3F00);  // bits the terminal does not show
  }
  r.Present();
  EXPECT_TRUE(r.Shows());
}

TEST(Render, ChangedCellsOnlyAndShortMoves) {
  Rig r(80, 25);
  Pattern(r.win);
  r.win.cursorVisible = false;
  r.Present();
  r.win.At(10, 5) = Window::Cell('X', 0x07);
  r.win.At(12, 5) = Window::Cell('Y', 0x07);
  size_t bytes = r.Present();
  EXPECT_TRUE(r.Shows());
  // A move to the first cell, its glyph, one glyph to step over, the second.
  EXPECT_LE(bytes, 8u + 3 + 16) << r.out;
}

struct PaletteCase {
  ColourMode mode;
  size_t maxBytes;  // for one entry changed on a screen that uses it everywhere
};

const char *ModeName(ColourMode mode) {
  switch (mode) {
    case ColourMode::Palette:
      return "Palette";
    case ColourMode::TrueColour:
      return "TrueColour";
    default:
      return "Indexed256";
  }
}

// Test names stay the same from build to build (not the struct's raw bytes).
void PrintTo(const PaletteCase &c, std::ostream *os) {
  *os << ModeName(c.mode) << " up to " << c.maxBytes << " bytes";
}

class RenderPalette : public ::testing::TestWithParam<PaletteCase> {};

TEST_P(RenderPalette, ChangedEntryShowsItsValueAndComesBack) {
  Rig r(40, 10, GetParam().mode);
  Pattern(r.win);
  for (int x = 0; x < 40; x++) r.win.At(x, 3) = Window::Cell('#', 0x1C);
  r.Present();
  r.win.palette[7] = 0x123456;
  r.win.changed = 1 << 7;
  size_t bytes = r.Present();
  EXPECT_TRUE(r.Shows());
  EXPECT_LE(bytes, GetParam().maxBytes) << r.out;
  r.win.palette[12] = 0xABCDEF;
  r.win.changed |= 1 << 12;
  r.Present();
  EXPECT_TRUE(r.Shows());
  r.win.palette[7] = model::kDefaultPalette[7];
  r.win.palette[12] = model::kDefaultPalette[12];
  r.win.changed = 0;
  r.Present();
  EXPECT_TRUE(r.Shows());
  EXPECT_EQ(r.Present(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Modes, RenderPalette,
                         ::testing::Values(PaletteCase{ColourMode::Palette, 20},
                                           PaletteCase{ColourMode::TrueColour, 100000},
                                           PaletteCase{ColourMode::Indexed256, 100000}),
                         [](const ::testing::TestParamInfo<PaletteCase> &info) {
                           return std::string(ModeName(info.param.mode));
                         });

// Forgotten after a resize or a stop the terminal's palette was not reset
// by: a slot redefined before must still come back when its entry does.
TEST(Render, SlotRedefinedBeforeTheScreenWasForgottenComesBack) {
  Rig r(20, 5);
  r.win.palette[3] = 0x123456;
  r.win.changed = 1 << 3;
  r.Present();
  ASSERT_EQ(r.vt.slots.size(), 1u);
  render::Invalidate(r.screen);
  r.win.palette[3] = model::kDefaultPalette[3];
  r.win.changed = 0;
  r.Present();
  EXPECT_TRUE(r.Shows());
}

// One OSC 4 per entry in the short form (some terminals take only the
// first of several pairs); going back, OSC 104 for the slot and then the
// colour the terminal said it had, for terminals that ignore OSC 104.
TEST(Render, EachSlotIsDefinedAloneAndGivenBackExactly) {
  Rig r(20, 5);
  r.Present();
  r.screen.slotOriginal[4] = 0xEE0000;  // entry 4 (red) is ANSI slot 1
  r.win.palette[1] = 0x563412;
  r.win.palette[4] = 0x0000FF;
  r.win.changed = 1 << 1 | 1 << 4;
  r.Present();
  EXPECT_NE(r.out.find("\x1b]4;4;#123456\a\x1b]4;1;#ff0000\a"), std::string::npos) << r.out;
  r.win.palette[1] = model::kDefaultPalette[1];
  r.win.palette[4] = model::kDefaultPalette[4];
  r.win.changed = 0;
  r.Present();
  EXPECT_NE(r.out.find("\x1b]104;4\a\x1b]104;1\a\x1b]4;1;#0000ee\a"), std::string::npos) << r.out;
}

TEST(Render, ScrollUsesTheTerminalsScrolling) {
  for (int dir : {1, -1}) {
    Rig r(80, 25);
    for (int y = 0; y < 25; y++)
      for (int x = 0; x < 80; x++)
        r.win.At(x, y) = Window::Cell('a' + (x * 3 + y * 5) % 26, 1 + (x + y) % 15);
    r.win.cursorVisible = false;
    r.Present();
    std::vector<CHAR_INFO> old = r.win.cells;
    for (int y = 0; y < 25; y++) {
      int from = y + dir;
      for (int x = 0; x < 80; x++)
        r.win.At(x, y) =
            from >= 0 && from < 25 ? old[size_t(from) * 80 + size_t(x)] : Window::Cell('-', 0x2E);
    }
    size_t bytes = r.Present();
    EXPECT_TRUE(r.Shows());
    EXPECT_LT(bytes, 200u) << "direction " << dir;
  }
}

// Rows that scroll between rows that stay (a status line) scroll inside a
// scroll region, which is given back to the whole screen at once.
TEST(Render, BandBetweenFixedRowsScrollsInARegion) {
  Rig r(80, 25);
  for (int y = 0; y < 25; y++)
    for (int x = 0; x < 80; x++)
      r.win.At(x, y) =
          y == 24 ? Window::Cell('s', 0x70) : Window::Cell('a' + (x * 3 + y * 5) % 26, 1 + (x + y) % 15);
  r.win.cursorVisible = false;
  r.Present();
  std::vector<CHAR_INFO> old = r.win.cells;
  for (int y = 0; y < 24; y++)
    for (int x = 0; x < 80; x++)
      r.win.At(x, y) = y < 23 ? old[size_t(y + 1) * 80 + size_t(x)] : Window::Cell('-', 0x2E);
  size_t bytes = r.Present();
  EXPECT_TRUE(r.Shows());
  EXPECT_NE(r.out.find("\x1b[1;24r\x1b[S\x1b[r"), std::string::npos) << r.out;
  EXPECT_LT(bytes, 120u);
}

// A present small enough to reach the terminal in one read goes out
// without synchronized-update brackets; a large one keeps them.
TEST(Render, OnlyLargePresentsAreSynchronized) {
  Rig r(80, 25);
  Pattern(r.win);
  r.Present();
  EXPECT_EQ(r.out.rfind("\x1b[?2026h", 0), 0u) << "the first screen";
  EXPECT_EQ(r.out.substr(r.out.size() - 8), "\x1b[?2026l");
  r.win.At(5, 5) = Window::Cell('Z', 0x07);
  r.Present();
  EXPECT_EQ(r.out.find("\x1b[?2026"), std::string::npos) << r.out;
  EXPECT_TRUE(r.Shows());
}

TEST(Render, CursorFollowsTheConsoleCursor) {
  Rig r(20, 5);
  struct {
    bool visible;
    int x, y;
    DWORD size;
  } cases[] = {{true, 3, 2, 25},  {true, 19, 4, 100}, {false, 3, 2, 25}, {true, 20, 1, 25},
               {true, -1, 1, 25}, {true, 0, 0, 50},   {true, 0, 0, 1}};
  for (auto &c : cases) {
    r.win.cursorVisible = c.visible;
    r.win.cursorX = c.x, r.win.cursorY = c.y, r.win.cursorSize = c.size;
    r.Present();
    EXPECT_TRUE(r.Shows()) << c.x << "," << c.y;
    EXPECT_EQ(r.Present(), 0u);
  }
}

TEST(Render, TitleCannotCarryAnEscapeSequence) {
  Rig r(20, 5);
  r.win.title =
      "a\x1b]0;evil\a\x1b[2J\x9b"
      "31m\x82\x7f\x01z";
  r.Present();
  EXPECT_TRUE(r.Shows());
  EXPECT_EQ(r.vt.title,
            "a]0;evil[2J\xc2\xa2"
            "31m\xc3\xa9z");
  EXPECT_EQ(r.vt.oscCount, 0);
}

TEST(Render, WindowInsideALargerBufferAndResizes) {
  Rig r(30, 8, ColourMode::Palette, 50, 20);
  for (int y = 0; y < 20; y++)
    for (int x = 0; x < 50; x++)
      r.win.cells[size_t(y) * 50 + size_t(x)] = Window::Cell('0' + (x + y) % 10, (x * y) % 256);
  r.win.left = 7, r.win.top = 5;
  r.Present();
  EXPECT_TRUE(r.Shows());
  r.win.left = 8;
  r.Present();
  EXPECT_TRUE(r.Shows());
  r.win.width = 40, r.win.height = 12;
  r.vt.Resize(40, 12);
  r.Present();
  EXPECT_TRUE(r.Shows());
}

// Long random runs of changes and presents, each checked on the emulator.
void RandomRun(ColourMode mode, int width, int height, unsigned seed, int steps, Quirk quirk = nullptr) {
  std::mt19937 rng(seed);
  auto rnd = [&](int n) { return int(rng() % unsigned(n)); };
  Rig r(width, height, mode, width + 5, height + 3);
  r.quirk = quirk;
  r.screen.scrollSequences = quirk != WithoutScrollSequences;
  r.screen.backgroundErase = quirk != WithoutBackgroundErase;
  auto randomCell = [&] {
    static const int common[] = {' ', 0, 'a', 'Z', 0xC4, 0xB3, 0xDB, 0x01, 0x1B, 0x7F, 0xFF};
    int ch = rnd(3) ? common[rnd(11)] : rnd(256);
    int attr = rnd(4) ? (rnd(3) ? 0x07 : rnd(256)) : rng() & 0xFFFF;
    return Window::Cell(ch, attr);
  };
  for (int step = 0; step < steps; step++) {
    int changes = 1 + rnd(4);
    for (int c = 0; c < changes; c++) {
      switch (rnd(12)) {
        case 0:
        case 1:
        case 2: {
          int n = 1 + rnd(40);
          for (int i = 0; i < n; i++) r.win.At(rnd(width), rnd(height)) = randomCell();
          break;
        }
        case 3: {
          CHAR_INFO fill = randomCell();
          int x0 = rnd(width), y0 = rnd(height), x1 = x0 + rnd(width - x0), y1 = y0 + rnd(height - y0);
          for (int y = y0; y <= y1; y++)
            for (int x = x0; x <= x1; x++) r.win.At(x, y) = fill;
          break;
        }
        case 4: {
          int k = 1 + rnd(3), dir = rnd(2) ? 1 : -1;
          std::vector<CHAR_INFO> rows;
          for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++) rows.push_back(r.win.At(x, y));
          for (int y = 0; y < height; y++) {
            int from = y + dir * k;
            for (int x = 0; x < width; x++)
              r.win.At(x, y) =
                  from >= 0 && from < height ? rows[size_t(from) * size_t(width) + size_t(x)] : randomCell();
          }
          break;
        }
        case 5: {
          int i = rnd(16);
          if (rnd(3)) {
            r.win.palette[i] = rng() & 0xFFFFFF;
            r.win.changed = uint16_t(r.win.changed | 1 << i);
          } else {
            r.win.palette[i] = model::kDefaultPalette[i];
            r.win.changed = uint16_t(r.win.changed & ~(1 << i));
          }
          break;
        }
        case 6:
          r.win.cursorVisible = rnd(4) != 0;
          r.win.cursorX = rnd(width + 2) - 1, r.win.cursorY = rnd(height + 2) - 1;
          r.win.cursorSize = DWORD(1 + rnd(100));
          break;
        case 7: {
          std::string t;
          for (int i = rnd(12); i > 0; i--) t += char(rnd(4) ? 'a' + rnd(26) : rnd(256));
          r.win.title = t;
          break;
        }
        case 8:
          r.win.left = rnd(6), r.win.top = rnd(4);
          break;
        case 9:
          // The terminal was given back and taken again: anything may be on it.
          r.vt.Feed("\x1b[35;42mjunk\x1b[3;3Hmore\x1b[4m\x1b]104\a\x1b[?25h\x1b]2;\a");
          render::Invalidate(r.screen);
          break;
        default:
          for (int y = rnd(height), x = 0; x < width; x++) r.win.At(x, y) = randomCell();
          break;
      }
    }
    r.Present();
    ASSERT_TRUE(r.Shows()) << "step " << step << " seed " << seed;
    ASSERT_TRUE(OnlySafeControls(r.out));
    ASSERT_EQ(r.Present(), 0u) << "step " << step;
  }
}

TEST(RenderRandom, Palette) {
  RandomRun(ColourMode::Palette, 17, 7, 1, 600);
  RandomRun(ColourMode::Palette, 80, 25, 2, 300);
}
TEST(RenderRandom, TrueColour) { RandomRun(ColourMode::TrueColour, 23, 9, 3, 600); }
TEST(RenderRandom, Indexed256) { RandomRun(ColourMode::Indexed256, 11, 5, 4, 600); }
TEST(RenderRandom, TerminalWithoutScrollSequences) {
  RandomRun(ColourMode::TrueColour, 19, 8, 5, 400, WithoutScrollSequences);
}
TEST(RenderRandom, TerminalWithoutBackgroundErase) {
  RandomRun(ColourMode::Indexed256, 19, 8, 6, 400, WithoutBackgroundErase);
}

// Under code page 65001 each cell shows what glyphs::CellGlyph says: a wide
// character over two cells, a half without its other half as a blank.
::testing::AssertionResult ShowsUnicode(Rig &r) {
  for (int y = 0; y < r.win.height; y++) {
    const CHAR_INFO *row = &r.win.At(0, y);
    for (int x = 0; x < r.win.width; x++) {
      glyphs::Glyph g = glyphs::CellGlyph(row, r.win.width, x, true);
      if (g.cells == 0) continue;
      VTermScreenCell cell = r.vt.Cell(x, y);
      uint32_t got = cell.chars[0] ? cell.chars[0] : 0x20;
      uint32_t want = g.base ? g.base : g.cp;
      if (got != want || cell.width != g.cells || (g.base && cell.chars[1] != g.cp))
        return ::testing::AssertionFailure() << "at " << x << "," << y << " U+" << std::hex << got
                                             << " width " << int(cell.width) << ", want U+" << want;
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(Render, WideCharactersUnderUtf8) {
  Rig r(8, 2);
  r.screen.unicode = true;
  auto put = [&](int x, WCHAR c, WORD half) {
    r.win.At(x, 0).Char.UnicodeChar = c;
    r.win.At(x, 0).Attributes = WORD(0x07 | half);
  };
  auto wide = [&](int x, WCHAR c) {
    put(x, c, COMMON_LVB_LEADING_BYTE);
    put(x + 1, c, COMMON_LVB_TRAILING_BYTE);
  };
  put(0, 0xE9, 0);                           // é
  wide(2, 0x65E5);                           // 日
  put(5, 0x0301, 0);                         // a combining acute accent alone
  wide(6, 0xD83D);                           // a leading half that is no character
  r.win.At(7, 0).Char.UnicodeChar = 0xDE00;  // ... with its low surrogate: 😀
  r.Present();
  EXPECT_TRUE(ShowsUnicode(r));
  EXPECT_EQ(r.vt.Char(6, 0), 0x1F600u);
  put(3, 'x', 0);  // the trailing half goes: the leading half shows a blank
  r.Present();
  EXPECT_TRUE(ShowsUnicode(r));
  wide(2, 0x672C);  // 本 where 日 was
  r.Present();
  EXPECT_TRUE(ShowsUnicode(r));
  put(2, 'y', 0);  // a narrow character over the leading half
  r.Present();
  EXPECT_TRUE(ShowsUnicode(r));
  EXPECT_TRUE(OnlySafeControls(r.out));
  EXPECT_EQ(r.Present(), 0u) << "an unchanged present writes nothing";
}

TEST(Render, Nearest256) {
  EXPECT_EQ(render::Nearest256(0x000000), 16);
  EXPECT_EQ(render::Nearest256(0xFFFFFF), 231);
  EXPECT_EQ(render::Nearest256(0x0000FF), 196);  // COLORREF red
  EXPECT_EQ(render::Nearest256(0x808080), 244);
}

}  // namespace
