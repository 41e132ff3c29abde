// The renderer against ncurses on the same frames, written to the same kind
// of output (a file): bytes and time per present for each workload, and a
// lower bound on the bytes any renderer needs.
//
//   ./build/bench/bench_render_bench [frames]
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/ncurses_frames.h"
#include "platform/posix/cp437.h"
#include "platform/posix/model/model.h"
#include "platform/posix/terminal/render.h"

namespace {

using Cells = std::vector<CHAR_INFO>;

struct Workload {
  std::string name;
  int width, height;
  Cells first;
  std::vector<Cells> frames;
  std::vector<int> paletteIndex;  // per frame: the entry changed, or -1
  std::vector<COLORREF> paletteRgb;
  int times = 1;  // how often the frames are presented in a row
  // Whether the script makes drawing calls before each present. The console
  // counts such calls, so a frame without them is known unchanged at once.
  bool draws = true;
};

CHAR_INFO Cell(int ch, int attr) {
  CHAR_INFO c{};
  c.Char.AsciiChar = char(ch);
  c.Attributes = WORD(attr);
  return c;
}

// Text in the default colours.
Cells Pattern(int w, int h) {
  static const char text[] = "The quick brown fox jumps over the lazy dog. 0123456789 ";
  Cells cells(size_t(w) * size_t(h));
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) cells[size_t(y * w + x)] = Cell(text[(x + y * 7) % (sizeof text - 1)], 0x07);
  return cells;
}

std::mt19937 Rng(12345);
CHAR_INFO RandomCell() { return Cell(int(Rng() % 256), int(Rng() % 256)); }

std::vector<Workload> Workloads(int w, int h, int n) {
  std::vector<Workload> all;
  Cells base = Pattern(w, h);
  auto make = [&](const char *name) {
    Workload wl{name, w, h, base, {}, std::vector<int>(size_t(n), -1), std::vector<COLORREF>(size_t(n), 0)};
    return wl;
  };
  Workload full = make("full redraw");
  for (int i = 0; i < n; i++) {
    Cells c(base.size());
    for (CHAR_INFO &cell : c) cell = RandomCell();
    full.frames.push_back(c);
  }
  all.push_back(full);
  Workload sparse = make("5% changed");
  Cells cur = base;
  for (int i = 0; i < n; i++) {
    for (size_t k = 0; k < cur.size() / 20; k++) cur[Rng() % cur.size()] = RandomCell();
    sparse.frames.push_back(cur);
  }
  all.push_back(sparse);
  Workload scroll = make("scroll one line");
  cur = base;
  for (int i = 0; i < n; i++) {
    std::copy(cur.begin() + w, cur.end(), cur.begin());
    for (int x = 0; x < w; x++)
      cur[size_t((h - 1) * w + x)] = Cell('a' + int(Rng() % 26), 1 + int(Rng() % 15));
    scroll.frames.push_back(cur);
  }
  all.push_back(scroll);
  // A log scrolling one line under a status row that stays.
  Workload band = make("scroll/status");
  cur = base;
  for (int x = 0; x < w; x++) cur[size_t((h - 1) * w + x)] = Cell(" status "[x % 8], 0x70);
  band.first = cur;
  for (int i = 0; i < n; i++) {
    std::copy(cur.begin() + w, cur.end() - w, cur.begin());
    for (int x = 0; x < w; x++)
      cur[size_t((h - 2) * w + x)] = Cell('a' + int(Rng() % 26), 1 + int(Rng() % 15));
    band.frames.push_back(cur);
  }
  all.push_back(band);
  // Typing: one character more on a line each present.
  Workload typing = make("type one char");
  cur = base;
  for (int i = 0; i < n; i++) {
    cur[size_t((h / 2) * w + (i % w))] = Cell('a' + i % 26, 0x0E);
    typing.frames.push_back(cur);
  }
  all.push_back(typing);
  Workload palette = make("palette entry");
  for (int i = 0; i < n; i++) {
    palette.frames.push_back(base);
    palette.paletteIndex[size_t(i)] = 7;
    palette.paletteRgb[size_t(i)] = Rng() & 0xFFFFFF;
  }
  all.push_back(palette);
  // The same cells each time, as a script that draws nothing leaves them.
  Workload nothing = make("nothing changed");
  nothing.frames = {base};
  nothing.paletteIndex = {-1};
  nothing.paletteRgb = {0};
  nothing.times = 100 * n;
  nothing.draws = false;
  all.push_back(nothing);
  return all;
}

// --- Lower bound -------------------------------------------------------

// A cell as it looks: a blank shows only its background.
uint32_t Look(const CHAR_INFO &c) {
  uint32_t ch = uint8_t(c.Char.AsciiChar), a = c.Attributes & 0xC0FF;
  if ((ch == 0 || ch == ' ') && !(a & 0xC000)) return ' ' | (a & 0xF0) << 16;
  return ch | a << 16;
}

int GlyphBytes(uint32_t look) {
  char buf[4];
  return cp437::GlyphUtf8(uint8_t(look & 0xFF), buf);
}

// The shortest SGR from pen `from` to the look `to` (fg, bg, flags).
int SgrBytes(int64_t from, uint32_t to) {
  bool blank = (to & 0xC00000FF) == ' ';
  int fg = (to >> 16) & 15, bg = (to >> 20) & 15, flags = int(to >> 30);
  int ffg = from < 0 ? -1 : int(from & 15), fbg = from < 0 ? -1 : int((from >> 4) & 15);
  int fflags = from < 0 ? 0 : int(from >> 8);
  int params = 0, bytes = 3;
  if (!blank && fg != ffg) params++, bytes += 2;
  if (bg != fbg) params++, bytes += bg >= 8 ? 3 : 2;
  for (int bit = 1; bit <= 2; bit <<= 1)
    if ((flags & bit) != (fflags & bit)) params++, bytes += (flags & bit) ? 1 : 2;
  return params == 0 ? 0 : bytes + params - 1;
}

// What the terminal keeps from one present to the next: the pen, and where
// the last glyph written left the cursor (hidden in these workloads).
struct Carry {
  int64_t pen = -1;
  size_t lastEnd = SIZE_MAX;
};

// Glyph bytes of the changed cells, one byte to reach each run of them that
// does not follow the last, and the shortest SGR wherever the look changes.
size_t BoundDiff(const std::vector<uint32_t> &shown, const Cells &next, Carry *carry = nullptr) {
  size_t bytes = 0;
  size_t lastEnd = carry ? carry->lastEnd : SIZE_MAX;
  int64_t pen = carry ? carry->pen : -1;
  for (size_t i = 0; i < next.size(); i++) {
    uint32_t look = Look(next[i]);
    if (shown[i] == look) continue;
    bytes += size_t(GlyphBytes(look));
    if (i != lastEnd) bytes += 1;
    int sgr = SgrBytes(pen, look);
    if (sgr) {
      bytes += size_t(sgr);
      bool blank = (look & 0xC00000FF) == ' ';
      int fg = blank && pen >= 0 ? int(pen & 15) : int((look >> 16) & 15);
      pen = fg | int((look >> 20) & 15) << 4 | int(look >> 30) << 8;
    }
    lastEnd = i + 1;
  }
  if (carry) *carry = {pen, lastEnd};
  return bytes;
}

std::vector<uint32_t> Looks(const Cells &c) {
  std::vector<uint32_t> v(c.size());
  for (size_t i = 0; i < c.size(); i++) v[i] = Look(c[i]);
  return v;
}

size_t Bound(const Workload &wl, const Cells &prev, size_t frame, Carry &carry) {
  const Cells &next = wl.frames[frame];
  if (wl.paletteIndex[frame] >= 0) return 14;  // OSC 4;7;#rrggbb BEL
  std::vector<uint32_t> shown = Looks(prev);
  Carry stay = carry;
  size_t best = BoundDiff(shown, next, &stay);
  // A scroll moves the cursor: only the pen carries over.
  Carry moved{carry.pen, SIZE_MAX}, after = moved;
  // Or scroll the terminal up one line first (CSI S) and draw the new row.
  size_t w = size_t(wl.width);
  std::vector<uint32_t> up(shown.begin() + ptrdiff_t(w), shown.end());
  up.resize(shown.size(), 0xFFFFFFFF);
  if (size_t b = 4 + BoundDiff(up, next, &(after = moved)); b < best) best = b, stay = after;
  // Or scroll a band of rows inside a scroll region (CSI t;b r, CSI S,
  // CSI r) when rows stay above and below it.
  size_t h = size_t(wl.height);
  auto rowSame = [&](size_t y) {
    return std::equal(next.begin() + ptrdiff_t(y * w), next.begin() + ptrdiff_t((y + 1) * w),
                      prev.begin() + ptrdiff_t(y * w),
                      [](const CHAR_INFO &a, const CHAR_INFO &b) { return Look(a) == Look(b); });
  };
  size_t top = 0, bottom = h;
  while (top < h && rowSame(top)) top++;
  while (bottom > top && rowSame(bottom - 1)) bottom--;
  if (bottom - top >= 2 && (top > 0 || bottom < h)) {
    std::vector<uint32_t> band = shown;
    std::copy(shown.begin() + ptrdiff_t((top + 1) * w), shown.begin() + ptrdiff_t(bottom * w),
              band.begin() + ptrdiff_t(top * w));
    std::fill(band.begin() + ptrdiff_t((bottom - 1) * w), band.begin() + ptrdiff_t(bottom * w), 0xFFFFFFFF);
    if (size_t b = 7 + 4 + 3 + BoundDiff(band, next, &(after = moved)); b < best) best = b, stay = after;
  }
  carry = stay;
  return best;
}

// The first screen from an erased one: the erase, then every other cell.
size_t BoundFirst(const Cells &first) {
  std::vector<uint32_t> erased(first.size(), ' ' | 0u << 20);
  return 4 + 8 + BoundDiff(erased, first);
}

// --- Runs --------------------------------------------------------------

struct Result {
  double bytes = 0;  // per present
  double us = 0;     // per present
  double firstBytes = 0;
};

double NowUs() {
  return double(std::chrono::duration_cast<std::chrono::nanoseconds>(
                    std::chrono::steady_clock::now().time_since_epoch())
                    .count()) /
         1e3;
}

render::Frame FrameOf(const Workload &wl, const Cells &cells, const COLORREF *palette, uint16_t changed) {
  static uint64_t calls = 1;
  render::Frame f;
  f.version = wl.draws ? ++calls : calls;
  f.cells = cells.data();
  f.stride = wl.width;
  f.width = wl.width;
  f.height = wl.height;
  f.palette = palette;
  f.paletteChanged = changed;
  f.cursorVisible = false;
  f.title = "bench";
  return f;
}

Result RunOurs(const Workload &wl, render::ColourMode mode, int fd) {
  Result r;
  render::Screen screen;
  screen.mode = mode;
  std::string out;
  COLORREF palette[16];
  std::copy(model::kDefaultPalette, model::kDefaultPalette + 16, palette);
  render::Present(screen, FrameOf(wl, wl.first, palette, 0), out);
  r.firstBytes = double(out.size());
  if (write(fd, out.data(), out.size()) < 0) return r;
  size_t bytes = 0;
  uint16_t changed = 0;
  double t0 = NowUs();
  for (int rep = 0; rep < wl.times; rep++) {
    for (size_t i = 0; i < wl.frames.size(); i++) {
      if (wl.paletteIndex[i] >= 0) {
        palette[wl.paletteIndex[i]] = wl.paletteRgb[i];
        changed = uint16_t(1 << wl.paletteIndex[i]);
      }
      out.clear();
      render::Present(screen, FrameOf(wl, wl.frames[i], palette, changed), out);
      if (!out.empty() && write(fd, out.data(), out.size()) < 0) return r;
      bytes += out.size();
    }
  }
  double presents = double(wl.times) * double(wl.frames.size());
  r.us = (NowUs() - t0) / presents;
  r.bytes = double(bytes) / presents;
  return r;
}

Result RunNcurses(const Workload &wl, const char *path) {
  Result r;
  if (!NcFramesOpen(wl.width, wl.height, path)) return r;
  std::vector<uint32_t> glyphs(wl.first.size());
  std::vector<uint16_t> attrs(wl.first.size());
  auto load = [&](const Cells &c) {
    for (size_t i = 0; i < c.size(); i++) {
      glyphs[i] = cp437::kToUnicode[uint8_t(c[i].Char.AsciiChar)];
      attrs[i] = c[i].Attributes;
    }
  };
  long before = NcFramesBytes();
  load(wl.first);
  NcFramesDraw(glyphs.data(), attrs.data(), wl.width, wl.height, -1, 0);
  r.firstBytes = double(NcFramesBytes() - before);
  before = NcFramesBytes();
  double us = 0;
  int times = std::min(wl.times, 100);
  for (int rep = 0; rep < times; rep++) {
    for (size_t i = 0; i < wl.frames.size(); i++) {
      load(wl.frames[i]);
      us += NcFramesDraw(glyphs.data(), attrs.data(), wl.width, wl.height, wl.paletteIndex[i],
                         wl.paletteRgb[i]);
    }
  }
  double presents = double(times) * double(wl.frames.size());
  r.bytes = double(NcFramesBytes() - before) / presents;
  r.us = us / presents;
  NcFramesClose();
  return r;
}

double BoundPerPresent(const Workload &wl) {
  size_t total = 0;
  Carry carry;
  const Cells *prev = &wl.first;
  for (size_t i = 0; i < wl.frames.size(); i++) {
    total += Bound(wl, *prev, i, carry);
    prev = &wl.frames[i];
  }
  return double(total) / double(wl.frames.size());  // repeats of the list change nothing
}

}  // namespace

int main(int argc, char **argv) {
  setlocale(LC_ALL, "C.UTF-8");
  int frames = argc > 1 ? atoi(argv[1]) : 100;
  char dir[] = "/tmp/cellua_bench_XXXXXX";
  if (!mkdtemp(dir)) return 1;
  std::string oursPath = std::string(dir) + "/ours", cursesPath = std::string(dir) + "/ncurses";
  int fd = open(oursPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return 1;

  printf(
      "Bytes and microseconds per present; ours in each colour mode (palette: OSC 4 slots,\n"
      "true: 24-bit SGR, 256: nearest xterm colour), ncurses 6 with TERM=xterm-256color,\n"
      "both writing to a file. bound: changed glyphs + cheapest moves and SGR.\n\n");
  printf("%-16s %-7s %9s %9s %9s %9s %9s | %8s %8s | %7s %7s\n", "workload", "size", "palette", "true", "256",
         "ncurses", "bound", "us ours", "us nc", "bytes", "time");
  for (auto [w, h] : {std::pair{80, 25}, std::pair{240, 67}}) {
    char size[16];
    snprintf(size, sizeof size, "%dx%d", w, h);
    bool firstShown = false;
    for (const Workload &wl : Workloads(w, h, frames)) {
      Result pal = RunOurs(wl, render::ColourMode::Palette, fd);
      Result tc = RunOurs(wl, render::ColourMode::TrueColour, fd);
      Result i256 = RunOurs(wl, render::ColourMode::Indexed256, fd);
      Result nc = RunNcurses(wl, cursesPath.c_str());
      double bound = BoundPerPresent(wl);
      if (!firstShown) {
        double cells = double(w) * h;
        printf("%-16s %-7s %9.0f %9s %9s %9.0f %9zu |                   | %7.3f (ours: %.3f bytes/cell)\n",
               "first screen", size, pal.firstBytes, "", "", nc.firstBytes, BoundFirst(wl.first),
               pal.firstBytes / nc.firstBytes, pal.firstBytes / cells);
        firstShown = true;
      }
      printf("%-16s %-7s %9.1f %9.1f %9.1f %9.1f %9.1f | %8.3f %8.3f | %7.3f %7.3f\n", wl.name.c_str(), size,
             pal.bytes, tc.bytes, i256.bytes, nc.bytes, bound, pal.us, nc.us,
             nc.bytes > 0 ? pal.bytes / nc.bytes : 0.0, nc.us > 0 ? pal.us / nc.us : 0.0);
    }
  }
  close(fd);
  unlink(oursPath.c_str());
  unlink(cursesPath.c_str());
  rmdir(dir);
  return 0;
}
