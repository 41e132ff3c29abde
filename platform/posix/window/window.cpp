// The window front end: an SDL window whose client area is the active
// buffer's window in font cells. Cells are drawn by the shared rasterizer
// into a surface of our own, and only the rows that changed are copied to
// the window: an unchanged screen costs no drawing at all.
#include "platform/posix/window/window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#if defined(CELLUA_WINDOW_X11) && defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xutil.h>
#endif
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/posix/cp437.h"
#include "platform/posix/display.h"
#include "platform/posix/font.h"
#include "platform/posix/model/model.h"
#include "platform/posix/png_file.h"
#include "platform/posix/raster.h"
#include "platform/posix/reports.h"
#include "platform/posix/unicode.h"
#include "platform/posix/window/events.h"

namespace window {

namespace {

constexpr COORD kInitialSize{80, 25};
// Windows' default caret blink time: the cursor is shown, then hidden, this
// long each.
constexpr int64_t kBlinkNs = 530'000'000;
constexpr uint32_t kBlack = 0xFF000000u;

// Where the cursor shows, as an index into the window's cells, and its
// size; index -1 while it does not show.
struct CursorMark {
  int index = -1;
  DWORD size = 0;
};

struct State {
  font::Font font;
  int scale = 1;
  int cellWidth = 8;
  int cellHeight = 16;
  SDL_Window *window = nullptr;
  SDL_Surface *cells = nullptr;  // the cells as drawn, columns x rows of them
  int columns = kInitialSize.X;  // cells the window holds
  int rows = kInitialSize.Y;
  // What `cells` shows: the window's cells as drawn, the palette they were
  // drawn in, the window's size within them and the cursor.
  std::vector<CHAR_INFO> shownCells;
  COLORREF shownPalette[16]{};
  COORD shownWindow{};
  CursorMark shownCursor;
  bool redrawAll = true;  // what `cells` shows is not known: draw every cell
  bool repush = false;    // the window lost its pixels: copy `cells` again
  // What the last present showed, to tell an unchanged screen at once.
  uint64_t shownChanges = 0;
  const model::ScreenBuffer *shownBuffer = nullptr;
  bool shownBlinkOn = true;
  COORD modelWindow = kInitialSize;  // the active window's size when last seen
  COORD cursor{-1, -1};              // where the cursor was: moving it restarts the blink
  int64_t blinkOriginNs = 0;
  int64_t lastPresentNs = 0;
  int64_t minPresentNs = 1'000'000'000 / 60;  // one display refresh
  std::string title;
  bool titleSet = false;
  window_events::Translator translator;
  std::vector<INPUT_RECORD> records;
};

State &W() {
  static State state;
  return state;
}

bool MouseWanted() {
  DWORD mode = model::TheConsole().input.mode;
  return (mode & ENABLE_MOUSE_INPUT) && !(mode & ENABLE_QUICK_EDIT_MODE);
}

// The process ends at once, restoring nothing, as a Windows console process
// ends on Ctrl+C or when its window is closed (STATUS_CONTROL_C_EXIT there):
// here by SIGINT's default action, as in the terminal.
[[noreturn]] void EndByInterrupt() {
  signal(SIGINT, SIG_DFL);
  raise(SIGINT);
  _exit(128 + SIGINT);
}

bool IsCtrlC(const INPUT_RECORD &r) {
  if (r.EventType != KEY_EVENT || !r.Event.KeyEvent.bKeyDown) return false;
  return r.Event.KeyEvent.wVirtualKeyCode == 'C' && r.Event.KeyEvent.uChar.AsciiChar == 0x03;
}

// The largest window that fits the display the window is on, in cells.
void ReadLargestWindow() {
  State &w = W();
  SDL_Rect usable{};
  int display = SDL_GetWindowDisplayIndex(w.window);
  if (display < 0 || SDL_GetDisplayUsableBounds(display, &usable) != 0) return;
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(w.window, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
  int cols = std::clamp((usable.w - left - right) / w.cellWidth, 1, 0x7FFF);
  int rows = std::clamp((usable.h - top - bottom) / w.cellHeight, 1, 0x7FFF);
  model::TheConsole().largestWindow = COORD{SHORT(cols), SHORT(rows)};
  SDL_DisplayMode mode{};
  if (SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
    w.minPresentNs = 1'000'000'000 / mode.refresh_rate;
}

// A new surface of columns x rows cells; every cell drawn at the next present.
bool MakeCells() {
  State &w = W();
  SDL_FreeSurface(w.cells);
  w.cells = SDL_CreateRGBSurfaceWithFormat(0, w.columns * w.cellWidth, w.rows * w.cellHeight, 32,
                                           SDL_PIXELFORMAT_ARGB8888);
  w.shownCells.assign(size_t(w.columns) * size_t(w.rows), CHAR_INFO{});
  w.redrawAll = true;
  if (!w.cells) return false;
  // Its pixels are opaque: copied as they are, never blended.
  SDL_SetSurfaceBlendMode(w.cells, SDL_BLENDMODE_NONE);
  return true;
}

// The window now holds `cols` x `rows` cells.
void SetCellCount(int cols, int rows) {
  State &w = W();
  w.columns = std::clamp(cols, 1, 0x7FFF);
  w.rows = std::clamp(rows, 1, 0x7FFF);
  MakeCells();
}

// Asks an X11 window manager to size the window in whole cells, as a
// console window's frame snaps to them while it is dragged.
void AskForWholeCells() {
#if defined(CELLUA_WINDOW_X11) && defined(SDL_VIDEO_DRIVER_X11)
  State &w = W();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(w.window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  XSizeHints *hints = XAllocSizeHints();
  if (!hints) return;
  long supplied = 0;
  XGetWMNormalHints(info.info.x11.display, info.info.x11.window, hints, &supplied);
  hints->flags |= PResizeInc | PBaseSize | PMinSize;
  hints->width_inc = hints->min_width = w.cellWidth;
  hints->height_inc = hints->min_height = w.cellHeight;
  hints->base_width = hints->base_height = 0;
  XSetWMNormalHints(info.info.x11.display, info.info.x11.window, hints);
  XFree(hints);
#endif
}

// The user resized the window: the console window follows in whole cells.
void FollowWindowSize(int width, int height) {
  State &w = W();
  int cols = std::max(1, width / w.cellWidth), rows = std::max(1, height / w.cellHeight);
  w.repush = true;
  if (cols == w.columns && rows == w.rows) return;
  SetCellCount(cols, rows);
  display::FollowDisplaySize(COORD{SHORT(w.columns), SHORT(w.rows)});
  if (const model::ScreenBuffer *b = model::TheConsole().active)
    w.modelWindow =
        COORD{SHORT(b->window.Right - b->window.Left + 1), SHORT(b->window.Bottom - b->window.Top + 1)};
}

// The script gave the active buffer a window of another size (or made
// another buffer active): the window takes that size, as a console window
// does.
void FollowScriptWindow(const model::ScreenBuffer &b) {
  State &w = W();
  COORD size{SHORT(b.window.Right - b.window.Left + 1), SHORT(b.window.Bottom - b.window.Top + 1)};
  if (size.X == w.modelWindow.X && size.Y == w.modelWindow.Y) return;
  w.modelWindow = size;
  if (size.X == w.columns && size.Y == w.rows) return;
  SetCellCount(size.X, size.Y);
  SDL_SetWindowSize(w.window, w.columns * w.cellWidth, w.rows * w.cellHeight);
  w.repush = true;
}

void FollowTitle() {
  State &w = W();
  model::Console &con = model::TheConsole();
  // The console's title is the command line until the script sets one.
  if (!con.titlesKnown) {
    char unused;
    GetConsoleTitleA(&unused, 1);
  }
  const std::string &title = con.title;
  if (w.titleSet && title == w.title) return;
  w.title = title;
  w.titleSet = true;
  std::string utf8;
  bool unicode = model::CodePage() == model::kCodePageUtf8;
  for (size_t i = 0; i < title.size();) {
    size_t used = 1;
    uint32_t cp = static_cast<unsigned char>(title[i]);
    if (unicode) cp = unicode::Decode(title.data() + i, title.size() - i, &used);
    i += used;
    if (unicode)
      unicode::Append(utf8, cp == 0 ? 0xFFFD : cp);
    else
      unicode::Append(utf8, cp437::kToUnicode[cp]);
  }
  SDL_SetWindowTitle(w.window, utf8.c_str());
}

// Whether the blinking cursor is in its shown half now. Moving the cursor
// shows it at once and starts the blink again.
bool BlinkOn(const model::ScreenBuffer &b, int64_t now) {
  State &w = W();
  if (b.cursor.X != w.cursor.X || b.cursor.Y != w.cursor.Y) {
    w.cursor = b.cursor;
    w.blinkOriginNs = now;
  }
  return (now - w.blinkOriginNs) / kBlinkNs % 2 == 0;
}

CursorMark CursorOf(const model::ScreenBuffer &b, bool blinkOn, int columns, int rows) {
  if (!b.cursorVisible || !blinkOn) return {};
  int x = b.cursor.X - b.window.Left, y = b.cursor.Y - b.window.Top;
  if (x < 0 || y < 0 || x >= columns || y >= rows) return {};
  return {y * W().columns + x, b.cursorSize};
}

bool SameCell(const CHAR_INFO &a, const CHAR_INFO &b) {
  return a.Char.UnicodeChar == b.Char.UnicodeChar && a.Attributes == b.Attributes;
}

void DrawOne(int x, int y, const raster::CellLook &look, int *top, int *bottom) {
  State &w = W();
  auto *row = static_cast<char *>(w.cells->pixels) + size_t(y * w.cellHeight) * size_t(w.cells->pitch);
  raster::DrawCell(w.font, look, w.scale, reinterpret_cast<uint32_t *>(row) + x * w.cellWidth,
                   size_t(w.cells->pitch));
  *top = std::min(*top, y);
  *bottom = std::max(*bottom, y);
}

// Draws the cells that changed since they were drawn (their character or
// attributes, the palette, the cursor over them); `top`..`bottom` are the
// rows drawn. Cells beyond the buffer's window are black.
void DrawCells(const model::ScreenBuffer &b, bool blinkOn, int *top, int *bottom) {
  State &w = W();
  const SMALL_RECT &win = b.window;
  int ww = std::min(win.Right - win.Left + 1, w.columns), wh = std::min(win.Bottom - win.Top + 1, w.rows);
  bool all = w.redrawAll || memcmp(w.shownPalette, b.palette, sizeof w.shownPalette) != 0 ||
             ww != w.shownWindow.X || wh != w.shownWindow.Y;
  memcpy(w.shownPalette, b.palette, sizeof w.shownPalette);
  w.shownWindow = COORD{SHORT(ww), SHORT(wh)};
  CursorMark cursor = CursorOf(b, blinkOn, ww, wh), was = w.shownCursor;
  bool cursorChanged = cursor.index != was.index || cursor.size != was.size;
  w.shownCursor = cursor;
  raster::CellLook outside;
  outside.glyph = w.font.cp437[' '];
  outside.fg = outside.bg = kBlack;
  for (int y = 0; y < w.rows; y++) {
    CHAR_INFO *shown = &w.shownCells[size_t(y) * size_t(w.columns)];
    const CHAR_INFO *cells = y < wh ? &b.At(win.Left, win.Top + y) : nullptr;
    int n = cells ? ww : 0;
    bool cursorRow = cursorChanged && ((cursor.index >= 0 && cursor.index / w.columns == y) ||
                                       (was.index >= 0 && was.index / w.columns == y));
    if (!all && !cursorRow && memcmp(cells, shown, size_t(n) * sizeof *cells) == 0) continue;
    for (int x = 0; x < n; x++) {
      int index = y * w.columns + x;
      bool cursorCell = cursorRow && (index == cursor.index || index == was.index);
      if (!all && !cursorCell && SameCell(cells[x], shown[x])) continue;
      shown[x] = cells[x];
      raster::CellLook look = raster::LookOf(b, w.font, win.Left + x, win.Top + y);
      if (index != cursor.index) look.cursorRows = 0;
      DrawOne(x, y, look, top, bottom);
    }
    if (all)
      for (int x = n; x < w.columns; x++) DrawOne(x, y, outside, top, bottom);
  }
  w.redrawAll = false;
}

// Copies rows `top`..`bottom` of the cells to the window, or all of them
// (and black around them) after the window lost its pixels.
void Push(int top, int bottom) {
  State &w = W();
  SDL_Surface *surface = SDL_GetWindowSurface(w.window);
  if (!surface) return;
  if (w.repush) {
    w.repush = false;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    SDL_BlitSurface(w.cells, nullptr, surface, nullptr);
    SDL_UpdateWindowSurface(w.window);
    return;
  }
  if (top > bottom) return;
  SDL_Rect rows{0, top * w.cellHeight, w.cells->w, (bottom - top + 1) * w.cellHeight};
  SDL_Rect target = rows;
  SDL_BlitSurface(w.cells, &rows, surface, &target);
  SDL_UpdateWindowSurfaceRects(w.window, &rows, 1);
}

void Present(bool force) {
  State &w = W();
  model::Console &con = model::TheConsole();
  if (!w.window || !w.cells || !con.active) return;
  FollowTitle();
  const model::ScreenBuffer &b = *con.active;
  FollowScriptWindow(b);
  int64_t now = model::MonotonicNanoseconds();
  bool blinkOn = BlinkOn(b, now);
  bool unchanged = con.screenChanges == w.shownChanges && &b == w.shownBuffer && blinkOn == w.shownBlinkOn;
  if (unchanged && !w.redrawAll && !w.repush) return;
  if (!force && now - w.lastPresentNs < w.minPresentNs) return;
  w.lastPresentNs = now;
  w.shownChanges = con.screenChanges;
  w.shownBuffer = &b;
  w.shownBlinkOn = blinkOn;
  int top = INT_MAX, bottom = -1;
  DrawCells(b, blinkOn, &top, &bottom);
  Push(top, bottom);
}

void OnWindowEvent(const SDL_WindowEvent &e) {
  switch (e.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      FollowWindowSize(e.data1, e.data2);
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      W().repush = true;
      break;
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
      ReadLargestWindow();
      break;
    case SDL_WINDOWEVENT_CLOSE:
      EndByInterrupt();
    default:
      break;
  }
}

window_events::Geometry CurrentGeometry() {
  State &w = W();
  window_events::Geometry g{w.cellWidth, w.cellHeight, w.columns, w.rows, {}};
  if (const model::ScreenBuffer *b = model::TheConsole().active)
    g.origin = COORD{b->window.Left, b->window.Top};
  return g;
}

void Deliver() {
  State &w = W();
  bool processed = model::TheConsole().input.mode & ENABLE_PROCESSED_INPUT;
  for (const INPUT_RECORD &r : w.records) {
    if (processed && IsCtrlC(r)) EndByInterrupt();
    model::QueueInput(r);
  }
  w.records.clear();
}

void Poll() {
  State &w = W();
  if (!w.window) return;
  bool mouse = MouseWanted();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) EndByInterrupt();
    if (e.type == SDL_WINDOWEVENT) OnWindowEvent(e.window);
    w.translator.Translate(e, CurrentGeometry(), mouse, w.records);
  }
  w.translator.Flush(w.records);
  Deliver();
}

// Milliseconds until the cursor blinks next, -1 when it does not blink.
int MsUntilBlink() {
  State &w = W();
  const model::ScreenBuffer *b = model::TheConsole().active;
  if (!b || !b->cursorVisible) return -1;
  int64_t since = (model::MonotonicNanoseconds() - w.blinkOriginNs) % kBlinkNs;
  return int((kBlinkNs - since) / 1'000'000) + 1;
}

void WaitInput(int ms) {
  Present(true);
  int blink = MsUntilBlink();
  if (blink >= 0) ms = ms < 0 ? blink : std::min(ms, blink);
  if (ms < 0)
    SDL_WaitEvent(nullptr);
  else
    SDL_WaitEventTimeout(nullptr, ms);
  Poll();
  Present(true);
}

// The script sleeps: events are taken as they come, so that input is timed
// when it came, a resize or an uncovered window is shown at once and the
// cursor keeps blinking.
void SleepTakingEvents(int64_t ns) {
  int64_t until = model::MonotonicNanoseconds() + ns;
  for (;;) {
    int64_t left = until - model::MonotonicNanoseconds();
    if (left <= 0) return;
    int ms = int((left + 999'999) / 1'000'000);
    int blink = MsUntilBlink();
    if (blink >= 0) ms = std::min(ms, blink);
    SDL_WaitEventTimeout(nullptr, ms);
    Poll();
    Present(true);
  }
}

void InputModeChanged() {
  if (!MouseWanted()) W().translator.ResetMouse();
}

void TitleChanged() { Present(false); }

// The run's error reports, which went with the window, once more on the
// terminal cellua was started from.
void WriteReportsToTerminal() {
  if (reports::Total() == 0 || !isatty(STDERR_FILENO)) return;
  winsize ws{};
  int cols = 80, rows = 24;
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0)
    cols = ws.ws_col, rows = ws.ws_row;
  std::string text = reports::Summary(cols, rows, getenv("NO_COLOR") == nullptr);
  ssize_t ignored = write(STDERR_FILENO, text.data(), text.size());
  (void)ignored;
}

// CELLUA_PNG: what the window shows at the end, in its font and scale, with
// the cursor in its shown half. A picture asked for and not written fails
// the run.
void WritePicture() {
  State &w = W();
  const char *path = getenv("CELLUA_PNG");
  const model::ScreenBuffer *b = model::TheConsole().active;
  if (!path || !*path || !b) return;
  int top = INT_MAX, bottom = -1;
  DrawCells(*b, true, &top, &bottom);
  std::string error;
  if (png_file::Write(path, static_cast<const uint32_t *>(w.cells->pixels), w.cells->w, w.cells->h,
                      size_t(w.cells->pitch), &error))
    return;
  fprintf(stderr, "cellua: %s\n", error.c_str());
  fflush(nullptr);
  _exit(1);
}

// A console window closes when its last process ends.
void Shutdown() {
  State &w = W();
  if (!w.window) return;
  Present(true);
  WritePicture();
  SDL_FreeSurface(w.cells);
  w.cells = nullptr;
  SDL_DestroyWindow(w.window);
  w.window = nullptr;
  SDL_Quit();
  WriteReportsToTerminal();
}

const model::Frontend kFrontend = {Poll,         WaitInput, Present, InputModeChanged,
                                   TitleChanged, Shutdown,  nullptr, SleepTakingEvents};

bool LoadFont(const Options &options, std::string *error) {
  State &w = W();
  bool ok = options.fontPath.empty() ? font::LoadDefault(&w.font, error)
                                     : font::Load(options.fontPath.c_str(), &w.font, error);
  if (!ok) return false;
  w.scale = std::max(1, options.scale);
  w.cellWidth = raster::CellWidth(w.font, w.scale);
  w.cellHeight = raster::CellHeight(w.font, w.scale);
  return true;
}

}  // namespace

bool WindowAttach(const Options &options, std::string *error) {
  State &w = W();
  if (!LoadFont(options, error)) return false;
  // SIGINT and SIGTERM keep their default effect; SDL would make them a
  // quit event that nobody reads.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    *error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  // On X11 the window's pixels go straight to the server (shared memory
  // images), not through an OpenGL texture: cells change a few rows at a
  // time, and a software GL (as under Xvfb) costs more than the drawing.
  // Wayland has only the texture way.
  if (const char *driver = SDL_GetCurrentVideoDriver(); driver && strcmp(driver, "x11") == 0)
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  w.window =
      SDL_CreateWindow("cellua", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                       kInitialSize.X * w.cellWidth, kInitialSize.Y * w.cellHeight, SDL_WINDOW_RESIZABLE);
  if (!w.window || !MakeCells()) {
    *error = std::string("cannot open a window: ") + SDL_GetError();
    if (w.window) SDL_DestroyWindow(w.window);
    w.window = nullptr;
    SDL_Quit();
    return false;
  }
  AskForWholeCells();
  model::ModelInit(kInitialSize, &kFrontend);
  w.translator.SetUnicodeCharacters(model::CodePage() == model::kCodePageUtf8);
  model::TheConsole().fontSize = COORD{SHORT(w.cellWidth), SHORT(w.cellHeight)};
  ReadLargestWindow();
  w.blinkOriginNs = model::MonotonicNanoseconds();
  Present(true);
  return true;
}

}  // namespace window
