// The renderer: one present compares the window with the front grid and
// appends the bytes that bring the terminal up to date.
#include "platform/posix/terminal/render.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/posix/cp437.h"
#include "platform/posix/glyphs.h"
#include "platform/posix/terminal/moves.h"
#include "platform/posix/terminal/shown.h"
#include "platform/posix/unicode.h"

namespace render {

// Every sequence the renderer writes, once, with what it does.
#define ESC "\x1b"
#define CSI ESC "["
#define OSC ESC "]"
static constexpr std::string_view kSyncBegin = CSI "?2026h";  // hold the screen until kSyncEnd
static constexpr std::string_view kSyncEnd = CSI "?2026l";    // show everything since kSyncBegin
static constexpr std::string_view kEraseScreen = CSI "2J";    // ED: whole screen in the pen's background
static constexpr std::string_view kEraseToEnd = CSI "K";      // EL: cursor to row end, pen's background
static constexpr std::string_view kShowCursor = CSI "?25h";   // DECTCEM on
static constexpr std::string_view kHideCursor = CSI "?25l";   // DECTCEM off
static constexpr char kCsi[] = CSI;
// Built with numbers where they are used (the cursor moves in moves.cpp):
//   CSI row ; col H   CUP, cursor to row, col (1-based; "CSI H" is the top left)
//   CSI n A / B       CUU / CUD, cursor up / down n rows
//   CSI n C / D       CUF / CUB, cursor right / left n columns
//   CSI n G           CHA, cursor to column n;  CSI n d  VPA, cursor to row n
//   CR, LF, BS        column 0; one row down (raw output: no CR added); one column left
//   CSI n S / T       SU / SD, scroll the screen (or the scroll region) up / down n rows
//   CSI t ; b r       DECSTBM, scroll region rows t..b (cursor to the top left);
//                     CSI r  the whole screen again
//   CSI p ; ... m     SGR: 0 reset, 4/24 underline on/off, 7/27 reverse on/off,
//                     30-37/90-97 and 40-47/100-107 ANSI colours,
//                     38;5;n / 48;5;n 256 colours, 38;2;r;g;b / 48;2;r;g;b true colour
//   CSI n SP q        DECSCUSR cursor shape: 1 blinking block, 3 blinking underline
//   OSC 4 ; i ; #rrggbb BEL   redefine palette slot i (one slot each: some
//                             terminals take only the first of several);
//   OSC 104 ; i BEL           reset it to the terminal's default
//   OSC 2 ; text BEL  the window title

const GlyphBytes *Glyphs() {
  struct Table {
    GlyphBytes g[256];
    Table() {
      for (int b = 0; b < 256; b++) {
        char buf[4];
        g[b].len = uint8_t(cp437::GlyphUtf8(uint8_t(b), buf));
        memcpy(g[b].bytes, buf, 3);
      }
    }
  };
  static const Table table;
  return table.g;
}

uint32_t ShownUnicodeAt(const CHAR_INFO *row, int width, int x) {
  uint32_t w = ShownUnicode(row[x]);
  if (!(w & (uint32_t(COMMON_LVB_LEADING_BYTE | COMMON_LVB_TRAILING_BYTE) << 16))) return w;
  glyphs::Glyph g = glyphs::CellGlyph(row, width, x, true);
  if (g.cells != 1) return w;
  CHAR_INFO lone = row[x];
  lone.Char.UnicodeChar = WCHAR(g.cp);
  lone.Attributes &= WORD(~(COMMON_LVB_LEADING_BYTE | COMMON_LVB_TRAILING_BYTE));
  return ShownUnicode(lone);
}

namespace {

constexpr uint32_t kNoColour = 0xFFFFFFFF;  // a pen colour no cell asks for
// Presents up to this size go out without synchronized-update brackets: one
// write this small reaches the terminal whole.
constexpr size_t kSmallPresent = 1024;

using RowWay = int (*)(const moves::Move &, std::string *);
using ColumnWay = int (*)(const moves::Move &, std::string *);

// Tried in this order; the earlier way wins a tie.
constexpr RowWay kRowWays[] = {moves::LineFeeds, moves::RowsDown, moves::RowsUp, moves::RowAbsolute};
// The empty slot is the overwrite, which needs the screen and the pen.
constexpr ColumnWay kColumnWays[] = {
    moves::CarriageReturn, moves::ColumnAbsolute, moves::ColumnsRight,   nullptr,
    moves::Backspaces,     moves::ColumnsLeft,    moves::ReturnThenRight};
constexpr int kNoWay = -1;

// One present's work: the screen, the output and the colours of this frame.
struct Painter {
  Screen &s;
  std::string &out;
  uint32_t colour[16];
  bool drewCells = false;

  // SGR parameters for one colour; `base` 30 for the foreground, 40 for the background.
  void ColourParam(uint32_t c, int base) {
    if (c >= kRgb) {
      Num(out, base + 8);
      out += ";2;";
      Num(out, int(c & 0xFF));
      out += ';';
      Num(out, int((c >> 8) & 0xFF));
      out += ';';
      Num(out, int((c >> 16) & 0xFF));
    } else if (c >= 16) {
      Num(out, base + 8);
      out += ";5;";
      Num(out, int(c));
    } else if (c >= 8) {
      Num(out, base + 60 + int(c) - 8);
    } else {
      Num(out, base + int(c));
    }
  }

  static int ColourCost(uint32_t c) {
    if (c >= kRgb) return 5 + Digits(c & 0xFF) + Digits((c >> 8) & 0xFF) + Digits((c >> 16) & 0xFF);
    if (c >= 16) return 5 + Digits(int(c));
    return 2;  // "3n", "9n", "4n"; "10n" is one more, which no choice depends on
  }

  // Sets the pen for cell `w`; a blank keeps whatever foreground the pen has.
  void Pen(uint32_t w) {
    bool fgMatters = !IsBlank(w);
    uint32_t fg = colour[FgIndex(w)];
    uint32_t bg = colour[BgIndex(w)];
    uint8_t flags = Flags(w);
    if (s.penKnown && s.penBg == bg && s.penFlags == flags && (!fgMatters || s.penFg == fg)) return;
    // Either change what differs, or reset and set what is needed: the shorter.
    bool reset = !s.penKnown;
    if (!reset) {
      int offs = __builtin_popcount(s.penFlags & ~flags) * 3;
      int resetCost =
          1 + __builtin_popcount(flags) * 2 + ColourCost(bg) + 1 + (fgMatters ? ColourCost(fg) + 1 : 0);
      int diffCost = offs + __builtin_popcount(flags & ~s.penFlags) * 2 +
                     (s.penBg != bg ? ColourCost(bg) + 1 : 0) +
                     (fgMatters && s.penFg != fg ? ColourCost(fg) + 1 : 0);
      reset = resetCost < diffCost;
    }
    out += kCsi;
    bool first = true;
    auto sep = [&] {
      if (!first) out += ';';
      first = false;
    };
    uint8_t from = s.penFlags;
    if (reset) {
      out += '0';
      first = false;
      from = 0;
      s.penFg = kNoColour;
      s.penBg = kNoColour;
    }
    if ((from & kUnderline) && !(flags & kUnderline)) sep(), out += "24";
    if ((from & kReverse) && !(flags & kReverse)) sep(), out += "27";
    if (!(from & kUnderline) && (flags & kUnderline)) sep(), out += '4';
    if (!(from & kReverse) && (flags & kReverse)) sep(), out += '7';
    if (fgMatters && s.penFg != fg) sep(), ColourParam(fg, 30), s.penFg = fg;
    if (s.penBg != bg) sep(), ColourParam(bg, 40), s.penBg = bg;
    out += 'm';
    s.penFlags = flags;
    s.penKnown = true;
  }

  void Glyph(uint32_t w) {
    const GlyphBytes &g = Glyphs()[w & 0xFF];
    out.append(g.bytes, g.len);
  }

  int ColumnCost(int way, const moves::Move &m, int best) const {
    return kColumnWays[way] ? kColumnWays[way](m, nullptr)
                            : moves::Overwrite(s, colour, m, best - 1, nullptr);
  }

  void WriteColumnMove(int way, const moves::Move &m) {
    if (kColumnWays[way])
      kColumnWays[way](m, &out);
    else
      moves::Overwrite(s, colour, m, moves::kCannot, &out);
  }

  // Moves the cursor from where the terminal has it by the cheapest of the
  // absolute move and a row move followed by a column move.
  void MoveKnownCursor(const moves::Move &m) {
    int absolute = moves::Absolute(m, nullptr);
    int rowCost = m.y == m.fromY ? 0 : absolute, rowWay = kNoWay;
    for (int i = 0; i < int(std::size(kRowWays)); i++)
      if (int cost = kRowWays[i](m, nullptr); cost < rowCost) rowCost = cost, rowWay = i;
    int columnCost = m.columnKnown && m.x == m.fromX ? 0 : absolute, columnWay = kNoWay;
    for (int i = 0; i < int(std::size(kColumnWays)); i++)
      if (int cost = ColumnCost(i, m, columnCost); cost < columnCost) columnCost = cost, columnWay = i;
    if (rowCost + columnCost >= absolute) {
      moves::Absolute(m, &out);
      return;
    }
    if (rowWay != kNoWay) kRowWays[rowWay](m, &out);
    if (columnWay != kNoWay) WriteColumnMove(columnWay, m);
  }

  // Moves the cursor to (x, y). With `forGlyph` a cursor waiting to wrap
  // counts as being at the start of the next row, since the glyph written
  // next lands there.
  void MoveTo(int x, int y, bool forGlyph) {
    bool known = s.cursorKnown;
    int cx = s.cursorX, cy = s.cursorY;
    if (known && !s.pendingWrap && cx == x && cy == y) return;
    if (known && s.pendingWrap && forGlyph && x == 0 && y == cy + 1) {
      s.pendingWrap = false;
      s.cursorX = 0;
      s.cursorY = y;
      return;
    }
    moves::Move m{cx, cy, x, y, !s.pendingWrap};
    if (known)
      MoveKnownCursor(m);
    else
      moves::Absolute(m, &out);
    s.cursorKnown = true;
    s.pendingWrap = false;
    s.cursorX = x;
    s.cursorY = y;
  }

  void Put(int x, int y, uint32_t w) {
    MoveTo(x, y, true);
    Pen(w);
    Glyph(w);
    Advance(x, y, w, 1);
  }

  // Records `cells` cells from x as shown and moves the cursor past them.
  void Advance(int x, int y, uint32_t w, int cells) {
    s.front[size_t(y) * size_t(s.width) + size_t(x)] = w;
    if (x + cells < s.width) {
      s.cursorX = x + cells;
    } else {
      s.cursorX = s.width - 1;
      s.pendingWrap = true;
    }
  }

  // Under UTF-8: the glyph of cell x of `src`, over two cells for a wide
  // character (whose trailing half `trail` then shows too).
  void PutUnicode(int x, int y, uint32_t w, const glyphs::Glyph &g, uint32_t trail) {
    MoveTo(x, y, true);
    Pen(w);
    if (g.base) unicode::Append(out, g.base);
    unicode::Append(out, g.cp);
    Advance(x, y, w, g.cells);
    if (g.cells == 2) s.front[size_t(y) * size_t(s.width) + size_t(x) + 1] = trail;
  }
};

// Terminals differ on whether scrolling or erasing ends a pending wrap, so
// the next move after one does not rely on it.
void ForgetWrap(Screen &s) {
  if (s.pendingWrap) s.cursorKnown = false;
  s.pendingWrap = false;
}

bool RowShows(const Screen &s, const CHAR_INFO *src, const uint32_t *front, int width) {
  for (int x = 0; x < width; x++)
    if (ShownAt(s, src, width, x) != front[x]) return false;
  return true;
}

// A scroll of rows top..bottom by `shift`: positive scrolls up (content
// moves towards the top), 0 none.
struct ScrollPlan {
  int top = 0, bottom = 0, shift = 0;
};

bool RowUnchanged(const Screen &s, const Frame &f, int y) {
  return RowShows(s, f.cells + size_t(y) * size_t(f.stride), &s.front[size_t(y) * size_t(s.width)], s.width);
}

// The scroll that puts most changed rows back in place. The rows that move
// are those between the unchanged rows at the top and at the bottom (a
// status line, a title bar): the whole screen, or a band of it scrolled
// inside a scroll region.
ScrollPlan FindScroll(const Screen &s, const Frame &f, int changedRows) {
  int h = s.height;
  ScrollPlan plan;
  if (!s.scrollSequences || h < 4 || changedRows * 2 < h / 2) return plan;
  int top = 0, bottom = h - 1;
  while (top < h && RowUnchanged(s, f, top)) top++;
  while (bottom > top && RowUnchanged(s, f, bottom)) bottom--;
  int band = bottom - top + 1;
  if (band < 4 || changedRows * 2 < band) return plan;
  int bestShift = 0, bestMatches = 0;
  for (int k = 1; k <= band / 2; k++) {
    for (int dir = 1; dir >= -1; dir -= 2) {
      int matches = 0;
      for (int y = top; y <= bottom - k; y++) {
        int to = dir > 0 ? y : y + k;
        int from = dir > 0 ? y + k : y;
        if (RowShows(s, f.cells + size_t(to) * size_t(f.stride), &s.front[size_t(from) * size_t(s.width)],
                     s.width))
          matches++;
      }
      if (matches > bestMatches) bestMatches = matches, bestShift = dir * k;
    }
    if (bestMatches * 4 >= (band - k) * 3) break;
  }
  int k = bestShift < 0 ? -bestShift : bestShift;
  if (bestMatches * 4 < (band - k) * 3) return plan;
  return {top, bottom, bestShift};
}

void Scroll(Painter &p, const ScrollPlan &plan) {
  Screen &s = p.s;
  size_t w = size_t(s.width);
  int k = plan.shift < 0 ? -plan.shift : plan.shift;
  bool band = plan.top > 0 || plan.bottom < s.height - 1;
  if (band) {
    p.out += kCsi;
    Num(p.out, plan.top + 1);
    p.out += ';';
    Num(p.out, plan.bottom + 1);
    p.out += 'r';
  }
  CsiN(p.out, k, plan.shift > 0 ? 'S' : 'T');
  ForgetWrap(s);
  if (band) {
    p.out += kCsi;
    p.out += 'r';
    // Setting and resetting the region both put the cursor top left.
    s.cursorKnown = true;
    s.cursorX = s.cursorY = 0;
  }
  uint32_t *front = s.front.data() + size_t(plan.top) * w;
  size_t rows = size_t(plan.bottom - plan.top + 1);
  size_t moved = (rows - size_t(k)) * w;
  if (plan.shift > 0) {
    memmove(front, front + size_t(k) * w, moved * sizeof *front);
    std::fill(front + moved, front + rows * w, kUnknown);
  } else {
    memmove(front + size_t(k) * w, front, moved * sizeof *front);
    std::fill(front, front + size_t(k) * w, kUnknown);
  }
  p.drewCells = true;
}

// A full repaint starts from an erased screen in the most common background
// of the blank cells, so that they need no bytes of their own.
void EraseForRepaint(Painter &p, const Frame &f) {
  Screen &s = p.s;
  int counts[16]{};
  for (int y = 0; y < f.height; y++) {
    const CHAR_INFO *row = f.cells + size_t(y) * size_t(f.stride);
    for (int x = 0; x < f.width; x++) {
      uint32_t w = ShownAt(s, row, f.width, x);
      if (IsBlank(w)) counts[BgIndex(w)]++;
    }
  }
  int bg = int(std::max_element(counts, counts + 16) - counts);
  if (counts[bg] == 0 || !s.backgroundErase) {
    std::fill(s.front.begin(), s.front.end(), kUnknown);
    return;
  }
  uint32_t blank = ' ' | uint32_t(bg) << 20;
  p.Pen(blank);
  p.out += kEraseScreen;
  ForgetWrap(s);
  std::fill(s.front.begin(), s.front.end(), blank);
  p.drewCells = true;
}

void PaintRow(Painter &p, const CHAR_INFO *src, int y, uint16_t dirtyColours) {
  Screen &s = p.s;
  int width = s.width;
  uint32_t *front = &s.front[size_t(y) * size_t(width)];
  for (int x = 0; x < width; x++) {
    uint32_t w = ShownAt(s, src, width, x);
    if (s.unicode) {
      glyphs::Glyph g = glyphs::CellGlyph(src, width, x, true);
      if (g.cells == 0) continue;  // shown with its leading half
      uint32_t trail = g.cells == 2 ? ShownUnicode(src[x + 1]) : 0;
      bool same = w == front[x] && (g.cells == 1 || trail == front[x + 1]);
      if (same && !(ColoursUsed(w) & dirtyColours)) continue;
      if (g.cells == 2 || !IsBlank(w)) {
        p.drewCells = true;
        p.PutUnicode(x, y, w, g, trail);
        continue;
      }
    }
    if (w == front[x] && !(ColoursUsed(w) & dirtyColours)) continue;
    p.drewCells = true;
    // A blank run to the row's end costs one erase.
    if (IsBlank(w) && width - x >= 4 && s.backgroundErase) {
      int end = x + 1;
      while (end < width && ShownAt(s, src, width, end) == w) end++;
      if (end == width) {
        p.MoveTo(x, y, false);
        p.Pen(w);
        p.out += kEraseToEnd;
        std::fill(front + x, front + width, w);
        return;
      }
    }
    p.Put(x, y, w);
  }
}

void SetPaletteSlots(Painter &p, const Frame &f) {
  Screen &s = p.s;
  for (int i = 0; i < 16; i++) {
    bool want = (f.paletteChanged >> i) & 1;
    COLORREF rgb = f.palette[i] & 0xFFFFFF;
    if (!want || (((s.slotsSet >> i) & 1) && s.slots[i] == rgb)) continue;
    DefineSlot(AnsiIndex(i), rgb, p.out);
    s.slotsSet = uint16_t(s.slotsSet | 1u << i);
    s.slots[i] = rgb;
  }
  for (int i = 0; i < 16; i++) {
    if (!((s.slotsSet >> i) & 1) || ((f.paletteChanged >> i) & 1)) continue;
    RestoreSlot(s, i, p.out);
    s.slotsSet = uint16_t(s.slotsSet & ~(1u << i));
  }
}

void ResolveColours(const Screen &s, const Frame &f, uint32_t *colour) {
  for (int i = 0; i < 16; i++) {
    bool changed = (f.paletteChanged >> i) & 1;
    COLORREF rgb = f.palette[i] & 0xFFFFFF;
    if (!changed || s.mode == ColourMode::Palette)
      colour[i] = uint32_t(AnsiIndex(i));
    else if (s.mode == ColourMode::TrueColour)
      colour[i] = kRgb | rgb;
    else
      colour[i] = uint32_t(Nearest256(rgb));
  }
}

// DECSCUSR for a console cursor size: a blinking underline for the usual
// small cursor, a blinking block from half the cell up.
int CursorShape(DWORD size) { return size >= 50 ? 1 : 3; }

void PlaceCursor(Painter &p, const Frame &f) {
  Screen &s = p.s;
  bool visible =
      f.cursorVisible && f.cursorX >= 0 && f.cursorY >= 0 && f.cursorX < f.width && f.cursorY < f.height;
  if (!visible) {
    if (s.cursorShown != 0) p.out += kHideCursor;
    s.cursorShown = 0;
    return;
  }
  p.MoveTo(f.cursorX, f.cursorY, false);
  int shape = CursorShape(f.cursorSize);
  if (s.cursorShape != shape) {
    p.out += kCsi;
    Num(p.out, shape);
    p.out += " q";
    s.cursorShape = shape;
  }
  if (s.cursorShown != 1) p.out += kShowCursor;
  s.cursorShown = 1;
}

void SetTitle(Painter &p, const Frame &f) {
  Screen &s = p.s;
  if (s.titleKnown && s.title == f.title) return;
  s.titleKnown = true;
  // No title yet: the terminal keeps its own.
  if (f.title.empty() && s.title.empty()) return;
  p.out += OSC "2;";
  p.out += TerminalTitle(f.title, s.unicode);
  p.out += '\a';
  s.title.assign(f.title);
  s.titleKnown = true;
}

void Resize(Screen &s, int width, int height) {
  s.width = width;
  s.height = height;
  size_t n = size_t(width) * size_t(height);
  s.front.assign(n, kUnknown);
  s.shadow.assign(n, CHAR_INFO{});
  s.repaintAll = true;
}

}  // namespace

void DefineSlot(int ansi, COLORREF rgb, std::string &out) {
  static const char hex[] = "0123456789abcdef";
  out += OSC "4;";
  Num(out, ansi);
  out += ";#";
  for (int c = 0; c < 3; c++) {
    int v = (rgb >> (8 * c)) & 0xFF;
    out += hex[v >> 4];
    out += hex[v & 15];
  }
  out += '\a';
}

void RestoreSlot(const Screen &s, int i, std::string &out) {
  int ansi = AnsiIndex(i);
  out += OSC "104;";
  Num(out, ansi);
  out += '\a';
  if (s.slotOriginal[i] >= 0) DefineSlot(ansi, COLORREF(s.slotOriginal[i]), out);
}

void Invalidate(Screen &s) {
  s.repaintAll = true;
  s.penKnown = false;
  s.cursorKnown = false;
  s.pendingWrap = false;
  s.cursorShown = -1;
  s.cursorShape = -1;
  s.coloursKnown = false;
  // The slots may have been reset (the terminal given back) or not (a
  // resize, a stop that could not be caught): each one redefined is set
  // again or reset by the next present.
  for (int i = 0; i < 16; i++)
    if ((s.slotsSet >> i) & 1) s.slots[i] = kUnknown;
  s.titleKnown = false;
  s.title.clear();
}

void Present(Screen &s, const Frame &f, std::string &out) {
  if (f.width != s.width || f.height != s.height) Resize(s, f.width, f.height);
  size_t start = out.size();
  out += kSyncBegin;
  Painter p{s, out, {}};
  ResolveColours(s, f, p.colour);
  uint16_t dirtyColours = 0;
  if (s.coloursKnown)
    for (int i = 0; i < 16; i++)
      if (p.colour[i] != s.colourOf[i]) dirtyColours = uint16_t(dirtyColours | 1u << i);
  std::copy(p.colour, p.colour + 16, s.colourOf);
  s.coloursKnown = true;
  if (s.mode == ColourMode::Palette) SetPaletteSlots(p, f);

  size_t w = size_t(s.width);
  bool all = s.repaintAll || dirtyColours != 0;
  if (s.repaintAll) {
    EraseForRepaint(p, f);
    s.repaintAll = false;
  }
  // Rows that differ from the last present's: the only ones that can need bytes.
  std::vector<uint8_t> &changed = s.rowChanged;
  changed.assign(size_t(s.height), all ? 1 : 0);
  int changedRows = all ? s.height : 0;
  // A window as wide as its buffer is one block: one compare finds it unchanged.
  bool same =
      !all &&
      ((f.version != 0 && f.version == s.shadowVersion && f.cells == s.shadowOf) ||
       (f.stride == s.width && memcmp(f.cells, s.shadow.data(), s.shadow.size() * sizeof(CHAR_INFO)) == 0));
  if (!all && !same) {
    for (int y = 0; y < s.height; y++) {
      if (memcmp(f.cells + size_t(y) * size_t(f.stride), &s.shadow[size_t(y) * w], w * sizeof(CHAR_INFO)) ==
          0)
        continue;
      changed[size_t(y)] = 1;
      changedRows++;
    }
    ScrollPlan plan = FindScroll(s, f, changedRows);
    if (plan.shift) {
      Scroll(p, plan);
      std::fill(changed.begin() + plan.top, changed.begin() + plan.bottom + 1, 1);
    }
  }
  for (int y = 0; y < s.height; y++) {
    if (!changed[size_t(y)]) continue;
    const CHAR_INFO *src = f.cells + size_t(y) * size_t(f.stride);
    PaintRow(p, src, y, dirtyColours);
    memcpy(&s.shadow[size_t(y) * w], src, w * sizeof(CHAR_INFO));
  }
  s.shadowOf = f.cells;
  s.shadowVersion = f.version;
  PlaceCursor(p, f);
  SetTitle(p, f);
  // A present the terminal reads in one go cannot tear: it needs no
  // synchronized-update brackets.
  if (p.drewCells && out.size() - start - kSyncBegin.size() > kSmallPresent) {
    out += kSyncEnd;
  } else {
    out.erase(start, kSyncBegin.size());
  }
}

int Nearest256(COLORREF rgb) {
  int c[3] = {int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF)};
  static const int levels[6] = {0, 95, 135, 175, 215, 255};
  int cube = 16, cubeDist = 0;
  for (int i = 0, mul = 36; i < 3; i++, mul /= 6) {
    int best = 0;
    for (int l = 1; l < 6; l++)
      if (abs(levels[l] - c[i]) < abs(levels[best] - c[i])) best = l;
    cube += best * mul;
    cubeDist += (levels[best] - c[i]) * (levels[best] - c[i]);
  }
  int grey = 232, greyDist = 1 << 30;
  for (int g = 0; g < 24; g++) {
    int v = 8 + 10 * g, d = 0;
    for (int i = 0; i < 3; i++) d += (v - c[i]) * (v - c[i]);
    if (d < greyDist) greyDist = d, grey = 232 + g;
  }
  return greyDist < cubeDist ? grey : cube;
}

std::string TerminalTitle(std::string_view title, bool unicode) {
  std::string t;
  for (size_t i = 0; i < title.size();) {
    size_t used = 1;
    uint32_t cp = (unsigned char)title[i];
    if (unicode) cp = unicode::Decode(title.data() + i, title.size() - i, &used);
    i += used;
    if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0 && unicode)) continue;
    if (unicode)
      unicode::Append(t, cp);
    else
      t.append(Glyphs()[cp].bytes, Glyphs()[cp].len);
  }
  return t;
}

}  // namespace render
