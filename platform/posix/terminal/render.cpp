// The renderer: one present compares the window with the front grid and
// appends the bytes that bring the terminal up to date.
#include "platform/posix/terminal/render.h"

#include <algorithm>
#include <cstring>

#include "platform/posix/cp437.h"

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
// Built with numbers where they are used:
//   CSI row ; col H   CUP, cursor to row, col (1-based; "CSI H" is the top left)
//   CSI n A / B       CUU / CUD, cursor up / down n rows
//   CSI n C / D       CUF / CUB, cursor right / left n columns
//   CSI n G           CHA, cursor to column n;  CSI n d  VPA, cursor to row n
//   CR, LF, BS        column 0; one row down (raw output: no CR added); one column left
//   CSI n S / T       SU / SD, scroll the screen up / down n rows
//   CSI p ; ... m     SGR: 0 reset, 4/24 underline on/off, 7/27 reverse on/off,
//                     30-37/90-97 and 40-47/100-107 ANSI colours,
//                     38;5;n / 48;5;n 256 colours, 38;2;r;g;b / 48;2;r;g;b true colour
//   CSI n SP q        DECSCUSR cursor shape: 1 blinking block, 3 blinking underline
//   OSC 4 ; i ; rgb:rr/gg/bb BEL   redefine palette slot i;  OSC 104 ; i BEL  reset it
//   OSC 2 ; text BEL  the window title

namespace {

struct GlyphBytes {
  uint8_t len;
  char bytes[3];
};

struct GlyphTable {
  GlyphBytes g[256];
  GlyphTable() {
    for (int b = 0; b < 256; b++) {
      char buf[4];
      g[b].len = uint8_t(cp437::GlyphUtf8(uint8_t(b), buf));
      memcpy(g[b].bytes, buf, 3);
    }
  }
};

const GlyphBytes *Glyphs() {
  static const GlyphTable table;
  return table.g;
}

constexpr uint32_t kAttrMask = 0xC0FF;  // colours, reverse video, underscore
constexpr uint32_t kUnderlineBit = uint32_t(COMMON_LVB_UNDERSCORE) << 16;
constexpr uint32_t kReverseBit = uint32_t(COMMON_LVB_REVERSE_VIDEO) << 16;
constexpr uint32_t kNoColour = 0xFFFFFFFF;  // a pen colour no cell asks for

// A cell as the terminal shows it. A blank (space or zero byte, no reverse
// or underscore) shows only its background, so its foreground is dropped.
inline uint32_t Shown(const CHAR_INFO &c) {
  uint32_t ch = uint8_t(c.Char.AsciiChar);
  uint32_t a = c.Attributes & kAttrMask;
  if ((ch == 0 || ch == ' ') && !(a & 0xC000)) return ' ' | (a & 0xF0) << 16;
  return ch | a << 16;
}

inline bool IsBlank(uint32_t w) { return (w & (kUnderlineBit | kReverseBit | 0xFF)) == ' '; }
inline int FgIndex(uint32_t w) { return (w >> 16) & 15; }
inline int BgIndex(uint32_t w) { return (w >> 20) & 15; }
inline uint8_t Flags(uint32_t w) {
  return uint8_t(((w & kUnderlineBit) ? kUnderline : 0) | ((w & kReverseBit) ? kReverse : 0));
}
inline uint16_t ColoursUsed(uint32_t w) {
  return uint16_t((1u << BgIndex(w)) | (IsBlank(w) ? 0u : 1u << FgIndex(w)));
}

inline void Num(std::string &out, int n) {
  char buf[12];
  int i = sizeof buf;
  do {
    buf[--i] = char('0' + n % 10);
    n /= 10;
  } while (n > 0);
  out.append(buf + i, sizeof buf - size_t(i));
}

inline int Digits(int n) { return n < 10 ? 1 : n < 100 ? 2 : n < 1000 ? 3 : n < 10000 ? 4 : 5; }

// The cost and the bytes of "CSI n X", where n = 1 is left out.
inline int CsiCost(int n) { return 3 + (n == 1 ? 0 : Digits(n)); }
inline void CsiN(std::string &out, int n, char final) {
  out += kCsi;
  if (n != 1) Num(out, n);
  out += final;
}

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

  // Whether cell `w` can be written again with the pen as it is, unchanged.
  bool PenShows(uint32_t w) const {
    if (w == kUnknown || !s.penKnown) return false;
    if (IsBlank(w)) return s.penFlags == 0 && s.penBg == colour[BgIndex(w)];
    return s.penFlags == Flags(w) && s.penBg == colour[BgIndex(w)] && s.penFg == colour[FgIndex(w)];
  }

  void Glyph(uint32_t w) {
    const GlyphBytes &g = Glyphs()[w & 0xFF];
    out.append(g.bytes, g.len);
  }

  // Cost of rewriting the shown cells [from, to) of row `y` to move right.
  int RewriteCost(int from, int to, int y, int limit) const {
    const uint32_t *row = &s.front[size_t(y) * size_t(s.width)];
    int cost = 0;
    for (int x = from; x < to && cost <= limit; x++) {
      if (!PenShows(row[x])) return limit + 1;
      cost += Glyphs()[row[x] & 0xFF].len;
    }
    return cost;
  }

  // Moves the cursor to (x, y) by the shortest way. With `forGlyph` a cursor
  // waiting to wrap counts as being at the start of the next row, since the
  // glyph written next lands there.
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
    // Either CUP, or a move between rows followed by one within the row.
    enum class Rows { None, LineFeeds, Down, Up, Absolute } rows = Rows::None;
    enum class Cols {
      None,
      Return,
      Absolute,
      Right,
      Rewrite,
      Backspaces,
      Left,
      ReturnRight
    } cols = Cols::None;
    int cup = y == 0 && x == 0 ? 3 : 4 + Digits(y + 1) + (x == 0 ? 0 : 1 + Digits(x + 1));
    int vert = 0, horiz = 0;
    auto consider = [](int cost, auto kind, int &best, auto &chosen) {
      if (cost < best) best = cost, chosen = kind;
    };
    if (known) {
      int dy = y - cy;
      vert = dy == 0 ? 0 : cup;
      if (dy > 0) consider(dy, Rows::LineFeeds, vert, rows), consider(CsiCost(dy), Rows::Down, vert, rows);
      if (dy < 0) consider(CsiCost(-dy), Rows::Up, vert, rows);
      if (dy != 0) consider(3 + Digits(y + 1), Rows::Absolute, vert, rows);
      bool colKnown = !s.pendingWrap;
      horiz = colKnown && x == cx ? 0 : cup;
      if (x == 0) consider(1, Cols::Return, horiz, cols);
      consider(3 + (x == 0 ? 0 : Digits(x + 1)), Cols::Absolute, horiz, cols);
      if (colKnown && x > cx) {
        consider(CsiCost(x - cx), Cols::Right, horiz, cols);
        consider(RewriteCost(cx, x, y, horiz - 1), Cols::Rewrite, horiz, cols);
      }
      if (colKnown && x < cx)
        consider(cx - x, Cols::Backspaces, horiz, cols), consider(CsiCost(cx - x), Cols::Left, horiz, cols);
      if (x > 0) consider(1 + CsiCost(x), Cols::ReturnRight, horiz, cols);
    }
    if (!known || vert + horiz >= cup) {
      out += kCsi;
      if (x != 0 || y != 0) Num(out, y + 1);
      if (x != 0) out += ';', Num(out, x + 1);
      out += 'H';
    } else {
      switch (rows) {
        case Rows::None:
          break;
        case Rows::LineFeeds:
          out.append(size_t(y - cy), '\n');
          break;
        case Rows::Down:
          CsiN(out, y - cy, 'B');
          break;
        case Rows::Up:
          CsiN(out, cy - y, 'A');
          break;
        case Rows::Absolute:
          CsiN(out, y + 1, 'd');
          break;
      }
      switch (cols) {
        case Cols::None:
          break;
        case Cols::Return:
          out += '\r';
          break;
        case Cols::Absolute:
          CsiN(out, x + 1, 'G');
          break;
        case Cols::Right:
          CsiN(out, x - cx, 'C');
          break;
        case Cols::Rewrite: {
          const uint32_t *row = &s.front[size_t(y) * size_t(s.width)];
          for (int i = cx; i < x; i++) Glyph(row[i]);
          break;
        }
        case Cols::Backspaces:
          out.append(size_t(cx - x), '\b');
          break;
        case Cols::Left:
          CsiN(out, cx - x, 'D');
          break;
        case Cols::ReturnRight:
          out += '\r', CsiN(out, x, 'C');
          break;
      }
    }
    s.cursorKnown = true;
    s.pendingWrap = false;
    s.cursorX = x;
    s.cursorY = y;
  }

  void Put(int x, int y, uint32_t w) {
    MoveTo(x, y, true);
    Pen(w);
    Glyph(w);
    s.front[size_t(y) * size_t(s.width) + size_t(x)] = w;
    if (x + 1 < s.width) {
      s.cursorX = x + 1;
    } else {
      s.pendingWrap = true;
    }
  }
};

// Terminals differ on whether scrolling or erasing ends a pending wrap, so
// the next move after one does not rely on it.
void ForgetWrap(Screen &s) {
  if (s.pendingWrap) s.cursorKnown = false;
  s.pendingWrap = false;
}

bool RowShows(const CHAR_INFO *src, const uint32_t *front, int width) {
  for (int x = 0; x < width; x++)
    if (Shown(src[x]) != front[x]) return false;
  return true;
}

// The whole-screen scroll that puts most changed rows back in place:
// positive scrolls up (content moves towards the top), 0 none.
int FindScroll(const Screen &s, const Frame &f, int changedRows) {
  int h = s.height;
  if (!s.scrollSequences || h < 4 || changedRows * 2 < h) return 0;
  int bestShift = 0, bestMatches = 0;
  for (int k = 1; k <= h / 2; k++) {
    for (int dir = 1; dir >= -1; dir -= 2) {
      int matches = 0;
      for (int y = 0; y < h - k; y++) {
        int to = dir > 0 ? y : y + k;
        int from = dir > 0 ? y + k : y;
        if (RowShows(f.cells + size_t(to) * size_t(f.stride), &s.front[size_t(from) * size_t(s.width)],
                     s.width))
          matches++;
      }
      if (matches > bestMatches) bestMatches = matches, bestShift = dir * k;
    }
    if (bestMatches * 4 >= (h - k) * 3) break;
  }
  int k = bestShift < 0 ? -bestShift : bestShift;
  return bestMatches * 4 >= (h - k) * 3 ? bestShift : 0;
}

void Scroll(Painter &p, int shift) {
  Screen &s = p.s;
  size_t w = size_t(s.width);
  int k = shift < 0 ? -shift : shift;
  CsiN(p.out, k, shift > 0 ? 'S' : 'T');
  ForgetWrap(s);
  uint32_t *front = s.front.data();
  size_t moved = (size_t(s.height) - size_t(k)) * w;
  if (shift > 0) {
    memmove(front, front + size_t(k) * w, moved * sizeof *front);
    std::fill(front + moved, front + size_t(s.height) * w, kUnknown);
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
      uint32_t w = Shown(row[x]);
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
    uint32_t w = Shown(src[x]);
    if (w == front[x] && !(ColoursUsed(w) & dirtyColours)) continue;
    p.drewCells = true;
    // A blank run to the row's end costs one erase.
    if (IsBlank(w) && width - x >= 4 && s.backgroundErase) {
      int end = x + 1;
      while (end < width && Shown(src[end]) == w) end++;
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
  bool any = false;
  for (int i = 0; i < 16; i++) {
    bool want = (f.paletteChanged >> i) & 1;
    COLORREF rgb = f.palette[i] & 0xFFFFFF;
    if (!want || (((s.slotsSet >> i) & 1) && s.slots[i] == rgb)) continue;
    static const char hex[] = "0123456789abcdef";
    p.out += any ? ";" : OSC "4;";
    any = true;
    Num(p.out, AnsiIndex(i));
    p.out += ";rgb:";
    for (int c = 0; c < 3; c++) {
      int v = (rgb >> (8 * c)) & 0xFF;
      if (c) p.out += '/';
      p.out += hex[v >> 4];
      p.out += hex[v & 15];
    }
    s.slotsSet = uint16_t(s.slotsSet | 1u << i);
    s.slots[i] = rgb;
  }
  if (any) p.out += '\a';
  any = false;
  for (int i = 0; i < 16; i++) {
    if (!((s.slotsSet >> i) & 1) || ((f.paletteChanged >> i) & 1)) continue;
    p.out += any ? ";" : OSC "104;";
    any = true;
    Num(p.out, AnsiIndex(i));
    s.slotsSet = uint16_t(s.slotsSet & ~(1u << i));
  }
  if (any) p.out += '\a';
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
  p.out += TerminalTitle(f.title);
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
    if (int shift = FindScroll(s, f, changedRows)) {
      Scroll(p, shift);
      std::fill(changed.begin(), changed.end(), 1);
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
  if (p.drewCells) {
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

std::string TerminalTitle(std::string_view title) {
  std::string t;
  for (unsigned char b : title) {
    if (b < 0x20 || b == 0x7F) continue;
    char buf[4];
    t.append(buf, size_t(cp437::GlyphUtf8(b, buf)));
  }
  return t;
}

}  // namespace render
