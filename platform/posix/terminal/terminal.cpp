// The terminal front end: takes the terminal at attach, presents the active
// buffer's window, follows resizes, reads input bytes, and gives the terminal
// back on every way out of the process.
#include "platform/posix/terminal/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/posix/cp437.h"
#include "platform/posix/display.h"
#include "platform/posix/glyphs.h"
#include "platform/posix/model/model.h"
#include "platform/posix/picture.h"
#include "platform/posix/reports.h"
#include "platform/posix/terminal/decoder.h"
#include "platform/posix/terminal/input.h"
#include "platform/posix/terminal/render.h"
#include "platform/posix/unicode.h"

namespace terminal {

// The sequences that take the terminal and give it back, once each.
#define ESC "\x1b"
#define CSI ESC "["
static constexpr std::string_view kEnterAltScreen =
    CSI "?1049h";                                              // save the cursor, use the alternate screen
static constexpr std::string_view kPushTitle = CSI "22;0t";    // save the window and icon titles
static constexpr std::string_view kCancel = "\x18";            // CAN: abandon a sequence a signal cut short
static constexpr std::string_view kEndSync = CSI "?2026l";     // end a synchronized update left open
static constexpr std::string_view kResetPen = CSI "0m";        // SGR 0: default colours, no attributes
static constexpr std::string_view kDefaultCursor = CSI "0 q";  // DECSCUSR 0: the user's cursor shape
static constexpr std::string_view kShowCursor = CSI "?25h";    // DECTCEM: cursor visible
static constexpr std::string_view kLeaveAltScreen = CSI "?1049l";  // normal screen and cursor back
static constexpr std::string_view kPopTitle = CSI "23;0t";         // the saved titles back

namespace {

int OutFd = -1;  // the terminal: standard output, or the controlling terminal
int InFd = -1;   // the same for input; -1 when there is none
termios Saved{};
termios Raw{};
int WakePipe[2] = {-1, -1};  // signal handlers wake a waiting poll through it

// Written by signal handlers: only these and async-signal-safe calls there.
volatile sig_atomic_t Attached = 0;  // the terminal is ours for this process
volatile sig_atomic_t Taken = 0;     // ... and in our modes right now
volatile sig_atomic_t Resized = 0;
volatile sig_atomic_t Resumed = 0;

// Precomputed so that signal handlers only write them.
char TakeBytes[2048];
size_t TakeLength = 0;
char GiveBytes[sizeof TakeBytes];
size_t GiveLength = 0;
std::string ExtraOn, ExtraOff;
// The run's error reports as the normal screen shows them after the last
// give back, kept up to date so that a signal handler only writes them.
std::string ReportText;
bool ReportColour = true;

const int kFatalSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
sigset_t HandledSignals;  // those whose handlers take or give back the terminal
struct sigaction OldActions[NSIG];
alignas(16) char AltStack[64 * 1024];

render::Screen Screen;
std::string Out;
std::vector<CHAR_INFO> Composed;  // the window fitted to the terminal when their sizes differ
int Cols = 80;
int Rows = 24;
int64_t LastPresentNs = 0;
bool SyncSent = false;  // a synchronized update was begun: the give-back ends one left open
// How long the exit waits for the releases of keys still held.
constexpr int kReleaseWaitMs = 250;
// The palette slots are asked for at attach (OSC 4 ; i ; ?). Their answers
// give each redefined slot back exactly at the end; a terminal that gives
// none within this time shows changed entries in direct colours instead.
constexpr int kPaletteAnswerWaitMs = 250;
int64_t PaletteAskedNs = 0;  // 0: not asked
bool PaletteAnswered = false;
uint16_t SlotsAnswered = 0;  // by terminal slot number
uint16_t SlotsTouched = 0;   // entries whose slot a present ever redefined
// A script that never waits still gets at most this many presents a second.
constexpr int64_t kMinPresentInterval = 1'000'000'000 / 250;

void Append(char *buffer, size_t *length, std::string_view bytes) {
  size_t n = std::min(bytes.size(), sizeof TakeBytes - *length);
  if (n == 0) return;  // an empty view may have no data at all
  memcpy(buffer + *length, bytes.data(), n);
  *length += n;
}

void BuildSequences() {
  TakeLength = 0;
  for (std::string_view s : {kEnterAltScreen, kPushTitle, std::string_view(ExtraOn)})
    Append(TakeBytes, &TakeLength, s);
  // Each slot redefined: reset to the theme, then the colour it had.
  std::string palette;
  for (int i = 0; i < 16; i++)
    if ((SlotsTouched >> i) & 1) render::RestoreSlot(Screen, i, palette);
  GiveLength = 0;
  for (std::string_view s :
       {kCancel, SyncSent ? kEndSync : std::string_view(), std::string_view(ExtraOff), kResetPen,
        std::string_view(palette), kDefaultCursor, kShowCursor, kLeaveAltScreen, kPopTitle})
    Append(GiveBytes, &GiveLength, s);
}

// Async-signal-safe. False when the terminal is gone. A terminal that
// another program left non-blocking is waited for while it is full.
bool WriteAll(const char *bytes, size_t length) {
  while (length > 0) {
    ssize_t n = write(OutFd, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{OutFd, POLLOUT, 0};
      poll(&p, 1, -1);
      continue;
    }
    if (n <= 0) return false;
    bytes += n;
    length -= size_t(n);
  }
  return true;
}

// While the terminal is being taken or given back, the signals whose
// handlers do either wait, so that neither is ever left half done.
struct HoldSignals {
  sigset_t old;
  HoldSignals() { sigprocmask(SIG_BLOCK, &HandledSignals, &old); }
  ~HoldSignals() { sigprocmask(SIG_SETMASK, &old, nullptr); }
};

void Wake() {
  if (WakePipe[1] >= 0) {
    ssize_t ignored = write(WakePipe[1], "w", 1);
    (void)ignored;
  }
}

// Async-signal-safe.
void Take() {
  HoldSignals hold;
  tcsetattr(OutFd, TCSADRAIN, &Raw);
  WriteAll(TakeBytes, TakeLength);
  Taken = 1;
}

// Async-signal-safe: the restore bytes, then `after` on the normal screen
// while output is still raw, then the saved modes. After the `last` give
// back a continue no longer takes the terminal, and the run's error reports
// follow `after`.
void GiveBack(std::string_view after, bool last) {
  HoldSignals hold;
  if (last) Attached = 0;
  if (!Taken) return;
  Taken = 0;
  WriteAll(GiveBytes, GiveLength);
  WriteAll(after.data(), after.size());
  if (last) WriteAll(ReportText.data(), ReportText.size());
  tcsetattr(OutFd, TCSADRAIN, &Saved);
}

void RebuildReportText() {
  HoldSignals hold;
  ReportText = reports::Summary(Cols, Rows, ReportColour);
}

// The terminal went away (hang-up, write or read errors): nothing can be
// given back to it, so the process ends as a hang-up ends it.
[[noreturn]] void Gone() {
  Taken = 0;
  Attached = 0;
  signal(SIGHUP, SIG_DFL);
  raise(SIGHUP);
  _exit(129);
}

void OnFatalSignal(int sig) {
  int savedErrno = errno;
  TerminalRestore();
  // The action the signal had before: its default effect, or a sanitizer's
  // report. The signal raised again arrives as soon as this handler returns.
  sigaction(sig, &OldActions[sig], nullptr);
  raise(sig);
  errno = savedErrno;
}

void OnStop(int) {
  int savedErrno = errno;
  GiveBack({}, false);
  signal(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);  // stops here until continued
  struct sigaction sa {};
  sa.sa_handler = OnStop;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTSTP, &sa, nullptr);
  errno = savedErrno;
}

// Continued, after our own stop or another: the modes may be the shell's,
// the screen anything.
void OnContinue(int) {
  int savedErrno = errno;
  if (Attached) {
    // After SIGSTOP the terminal was never given back: only the modes.
    if (Taken)
      tcsetattr(OutFd, TCSADRAIN, &Raw);
    else
      Take();
    Resumed = 1;
    Wake();
  }
  errno = savedErrno;
}

void OnResize(int) {
  int savedErrno = errno;
  Resized = 1;
  Wake();
  errno = savedErrno;
}

void InstallSignals() {
  sigemptyset(&HandledSignals);
  for (int sig : kFatalSignals) sigaddset(&HandledSignals, sig);
  sigaddset(&HandledSignals, SIGTSTP);
  sigaddset(&HandledSignals, SIGCONT);
  stack_t ss{};
  ss.ss_sp = AltStack;
  ss.ss_size = sizeof AltStack;
  sigaltstack(&ss, nullptr);
  for (int sig : kFatalSignals) {
    struct sigaction sa {};
    sa.sa_handler = OnFatalSignal;
    sa.sa_flags = SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, &OldActions[sig]);
    // Started with the signal ignored (nohup, a background job): keep it so.
    if (OldActions[sig].sa_handler == SIG_IGN) sigaction(sig, &OldActions[sig], nullptr);
  }
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = OnStop;
  sigaction(SIGTSTP, &sa, nullptr);
  sa.sa_handler = OnContinue;
  sigaction(SIGCONT, &sa, nullptr);
  sa.sa_handler = OnResize;
  sa.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &sa, nullptr);
  // Writes to a vanished terminal fail with EPIPE/EIO instead of killing.
  signal(SIGPIPE, SIG_IGN);
}

void MakeRaw(termios &t) {
  t.c_iflag &= ~tcflag_t(BRKINT | ICRNL | INPCK | ISTRIP | IXON | INLCR | IGNCR);
  t.c_oflag &= ~tcflag_t(OPOST);
  t.c_cflag |= CS8;
  t.c_lflag &= ~tcflag_t(ECHO | ICANON | IEXTEN | ISIG);
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  // Only the interrupt key keeps a meaning of its own, as on Windows;
  // the quit and suspend keys reach the script as keys.
  t.c_cc[VQUIT] = _POSIX_VDISABLE;
  t.c_cc[VSUSP] = _POSIX_VDISABLE;
}

// With processed input Ctrl+C ends the process, as its default handler does
// on Windows: the terminal's own interrupt key raises SIGINT.
void ApplyInputMode() {
  bool processed = model::TheConsole().input.mode & ENABLE_PROCESSED_INPUT;
  tcflag_t lflag = processed ? Raw.c_lflag | ISIG : Raw.c_lflag & ~tcflag_t(ISIG);
  if (lflag == Raw.c_lflag) return;
  Raw.c_lflag = lflag;
  if (Taken) tcsetattr(OutFd, TCSADRAIN, &Raw);
}

render::ColourMode ChooseColourMode() {
  const char *term = getenv("TERM");
  const char *colorterm = getenv("COLORTERM");
  std::string_view t = term ? term : "";
  // The Linux console and GNU screen do not redefine palette slots.
  bool palette = t != "linux" && !(t.substr(0, 6) == "screen" && !getenv("TMUX"));
  if (palette) return render::ColourMode::Palette;
  std::string_view ct = colorterm ? colorterm : "";
  if (ct == "truecolor" || ct == "24bit") return render::ColourMode::TrueColour;
  return render::ColourMode::Indexed256;
}

// The Linux console has no SU/SD. GNU screen erases in the default colours
// unless its TERM says bce; tmux, which sets TERM=screen* too, does not.
void ChooseFeatures(render::Screen &screen) {
  const char *term = getenv("TERM");
  std::string_view t = term ? term : "";
  screen.scrollSequences = t != "linux";
  bool gnuScreen = t.substr(0, 6) == "screen" && !getenv("TMUX");
  screen.backgroundErase = !gnuScreen || t.find("bce") != std::string_view::npos;
}

void ReadTerminalSize() {
  winsize ws{};
  if (ioctl(OutFd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return;
  Cols = std::min<int>(ws.ws_col, 0x7FFF);
  Rows = std::min<int>(ws.ws_row, 0x7FFF);
  model::Console &con = model::TheConsole();
  con.largestWindow = COORD{SHORT(Cols), SHORT(Rows)};
  if (ws.ws_xpixel >= ws.ws_col && ws.ws_ypixel >= ws.ws_row)
    con.fontSize = COORD{SHORT(ws.ws_xpixel / ws.ws_col), SHORT(ws.ws_ypixel / ws.ws_row)};
}

// The window follows the terminal within its buffer; a buffer the size of
// its window follows too, and says so when the script asked for window input.
void ApplyResize() {
  Resized = 0;
  ReadTerminalSize();
  if (reports::Total() > 0) RebuildReportText();
  render::Invalidate(Screen);
  display::FollowDisplaySize(COORD{SHORT(Cols), SHORT(Rows)});
}

bool MakeFrame(render::Frame &f) {
  model::Console &con = model::TheConsole();
  model::ScreenBuffer *b = con.active;
  if (!b) return false;
  const SMALL_RECT &w = b->window;
  int ww = w.Right - w.Left + 1, wh = w.Bottom - w.Top + 1;
  // The window's cells are read in place when its rows lie one after another
  // in the buffer's storage (they do unless the ring wraps inside it).
  if (ww == Cols && wh == Rows && b->RowsContiguousFrom(w.Top) >= wh) {
    f.cells = &b->At(w.Left, w.Top);
    f.stride = b->size.X;
  } else {
    // The terminal shows the window top-left and black around it.
    CHAR_INFO blank{};
    blank.Char.AsciiChar = ' ';
    Composed.assign(size_t(Cols) * size_t(Rows), blank);
    for (int y = 0; y < std::min(wh, Rows); y++)
      std::copy_n(&b->At(w.Left, w.Top + y), std::min(ww, Cols), &Composed[size_t(y) * size_t(Cols)]);
    f.cells = Composed.data();
    f.stride = Cols;
  }
  f.width = Cols;
  f.height = Rows;
  f.palette = b->palette;
  f.paletteChanged = b->paletteChanged;
  f.cursorVisible = b->cursorVisible;
  f.cursorX = b->cursor.X - w.Left;
  f.cursorY = b->cursor.Y - w.Top;
  if (f.cursorX >= std::min(ww, Cols) || f.cursorY >= std::min(wh, Rows)) f.cursorVisible = false;
  f.cursorSize = model::ShownCursorSize(*b);
  f.title = con.title;
  f.version = con.screenChanges;
  return true;
}

void Poll();

// A terminal that told no palette slot's colour by now may not redefine
// slots either: the entries the script changed show in true colour (or the
// nearest of 256 colours without COLORTERM), and any slot set goes back.
void PaletteFallbackIfUnanswered(int64_t now, std::string &out) {
  if (Screen.mode != render::ColourMode::Palette || PaletteAnswered || PaletteAskedNs == 0) return;
  if (now - PaletteAskedNs < int64_t(kPaletteAnswerWaitMs) * 1'000'000) return;
  Poll();  // the answers may be waiting unread
  if (PaletteAnswered) return;
  PaletteAskedNs = 0;
  for (int i = 0; i < 16; i++)
    if ((Screen.slotsSet >> i) & 1) render::RestoreSlot(Screen, i, out);
  Screen.slotsSet = 0;
  const char *colorterm = getenv("COLORTERM");
  std::string_view ct = colorterm ? colorterm : "";
  bool direct = ct == "truecolor" || ct == "24bit";
  Screen.mode = direct ? render::ColourMode::TrueColour : render::ColourMode::Indexed256;
  render::Invalidate(Screen);
}

bool PaletteAnswersDue(int64_t now);

// Whether a slot that entries in `changed` (console indexes) redefine has
// not told its own colour yet.
bool SlotUnanswered(uint16_t changed) {
  for (int i = 0; i < 16; i++)
    if (((changed >> i) & 1) && !((SlotsAnswered >> render::AnsiIndex(i)) & 1)) return true;
  return false;
}

// A slot is redefined only once the terminal has told its colour (within
// the bounded wait): a terminal that answers the queries after it applied
// the script's colour would tell that one, and the end would give it back.
void AwaitPaletteAnswers() {
  model::ScreenBuffer *b = model::TheConsole().active;
  if (InFd < 0 || !b || Screen.mode != render::ColourMode::Palette) return;
  for (;;) {
    int64_t now = model::MonotonicNanoseconds();
    if (!PaletteAnswersDue(now) || !SlotUnanswered(b->paletteChanged)) return;
    int64_t left = PaletteAskedNs + int64_t(kPaletteAnswerWaitMs) * 1'000'000 - now;
    pollfd p{InFd, POLLIN, 0};
    if (poll(&p, 1, int(left / 1'000'000) + 1) <= 0) return;
    Poll();
  }
}

void Present(bool force) {
  if (!Taken) return;
  if (Resized) ApplyResize();
  if (Resumed) {
    Resumed = 0;
    render::Invalidate(Screen);
    force = true;
  }
  // The limit holds back bursts of changes, not the first after a quiet
  // spell: only a present that wrote counts.
  int64_t now = model::MonotonicNanoseconds();
  if (!force && now - LastPresentNs < kMinPresentInterval) return;
  // A frame that runs out of memory half drawn leaves the renderer unsure of
  // what the terminal shows: the next one draws everything.
  AwaitPaletteAnswers();
  render::Frame f;
  bool made = false;
  Out.clear();
  if (!model::WithMemory([&] {
        made = MakeFrame(f);
        if (made) {
          PaletteFallbackIfUnanswered(now, Out);
          render::Present(Screen, f, Out);
        }
      })) {
    render::Invalidate(Screen);
    Out.clear();
    return;
  }
  if (!made) return;
  if (!Out.empty()) LastPresentNs = now;
  bool newSync = !SyncSent && Out.find("\x1b[?2026h") != std::string::npos;
  if (newSync || (Screen.slotsSet & ~SlotsTouched)) {
    HoldSignals hold;
    SyncSent = SyncSent || newSync;
    SlotsTouched = uint16_t(SlotsTouched | Screen.slotsSet);
    BuildSequences();
  }
  if (!Out.empty() && !WriteAll(Out.data(), Out.size())) Gone();
}

void DrainWakePipe() {
  char buf[64];
  while (read(WakePipe[0], buf, sizeof buf) > 0) {
  }
}

void Poll() {
  if (Resized) ApplyResize();
  if (InFd < 0) return;
  for (;;) {
    pollfd p{InFd, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) return;
    if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) Gone();
    char buf[4096];
    ssize_t n = read(InFd, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (n <= 0) Gone();
    TerminalInputBytes(buf, size_t(n));
    if (size_t(n) < sizeof buf) return;
  }
}

// Reads what is ready, then takes a lone Escape whose timeout has passed.
void PollInput() {
  Poll();
  if (InFd >= 0) terminal_input::Tick(terminal_input::NowMs());
}

void WaitInput(int ms) {
  Present(true);
  pollfd p[2] = {{WakePipe[0], POLLIN, 0}, {InFd, POLLIN, 0}};
  if (InFd >= 0) ms = terminal_input::WaitLimit(ms, terminal_input::NowMs());
  poll(p, InFd >= 0 ? 2 : 1, ms);
  if (p[0].revents & POLLIN) DrainWakePipe();
  PollInput();
  if (Resized || Resumed) Present(true);
}

// The script sleeps: input is read as it arrives, and a lone Escape's
// timeout runs meanwhile, so neither waits for the sleep to end. A signal
// that wakes the wait (a resize, a continue) is shown at once.
void SleepTakingInput(int64_t ns) {
  int64_t until = model::MonotonicNanoseconds() + ns;
  for (;;) {
    int64_t left = until - model::MonotonicNanoseconds();
    if (left <= 0) return;
    if (InFd >= 0) {
      int tick = terminal_input::WaitLimit(-1, terminal_input::NowMs());
      if (tick >= 0) left = std::min(left, int64_t(tick) * 1'000'000 + 1'000'000);
    }
    timespec ts{time_t(left / 1'000'000'000), long(left % 1'000'000'000)};
    pollfd p[2] = {{WakePipe[0], POLLIN, 0}, {InFd, POLLIN, 0}};
    int ready = ppoll(p, InFd >= 0 ? 2 : 1, &ts, nullptr);
    if (ready < 0 && errno != EINTR) return;
    if (p[0].revents & POLLIN) DrainWakePipe();
    PollInput();
    if (Resized || Resumed || ready < 0) Present(true);
  }
}

void InputModeChanged() {
  ApplyInputMode();
  terminal_input::InputModeChanged();
}

void TitleChanged() { Present(false); }

// What the script printed stays in the terminal after the run, as it stays
// in a Windows console: the window's rows down to the cursor, as plain text.
// A full-screen program that leaves its cursor at the top leaves nothing.
std::string PrintedText() {
  std::string text;
  model::ScreenBuffer *b = model::TheConsole().active;
  if (!b) return text;
  const SMALL_RECT &w = b->window;
  int rows = b->cursor.Y - w.Top + (b->cursor.X > w.Left ? 1 : 0);
  rows = std::min(rows, w.Bottom - w.Top + 1);
  for (int y = 0; y < rows; y++) {
    std::string row;
    const CHAR_INFO *cells = &b->At(w.Left, w.Top + y);
    for (int x = 0; x <= w.Right - w.Left; x++) {
      glyphs::Glyph g = glyphs::CellGlyph(cells, w.Right - w.Left + 1, x, Screen.unicode);
      if (g.base) unicode::Append(row, g.base);
      if (g.cells) unicode::Append(row, g.cp);
    }
    row.erase(row.find_last_not_of(' ') + 1);
    text += row + "\r\n";
  }
  return text;
}

// Whether the end still waits for the terminal's palette answers, within
// the bounded wait: a redefined slot needs its colour, and an answer that
// came after the end would reach the shell as text.
bool PaletteAnswersDue(int64_t now) {
  return SlotsAnswered != 0xFFFF && PaletteAskedNs &&
         now - PaletteAskedNs < int64_t(kPaletteAnswerWaitMs) * 1'000'000;
}

// Before the terminal is given back, input still on its way is read and
// dropped for a short bounded time: the kitty protocol reports the release
// of every key, the one that ended the run included, which would reach the
// shell as text once the protocol is popped; and the palette's answers say
// what the slots go back to.
void SwallowReleases() {
  if (InFd < 0 || !Taken) return;
  terminal_input::SwallowInput(true);
  int64_t until = model::MonotonicNanoseconds() + int64_t(kReleaseWaitMs) * 1'000'000;
  while (terminal_input::KeysDown() || PaletteAnswersDue(model::MonotonicNanoseconds())) {
    int64_t left = until - model::MonotonicNanoseconds();
    if (left <= 0) break;
    pollfd p{InFd, POLLIN, 0};
    if (poll(&p, 1, int(left / 1'000'000) + 1) <= 0) break;
    if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) break;
    char buf[4096];
    ssize_t n = read(InFd, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;
    TerminalInputBytes(buf, size_t(n));
  }
  terminal_input::SwallowInput(false);
}

void RestoreAfterReleases() {
  SwallowReleases();
  TerminalRestore();
}

std::string PicturePath;  // CELLUA_PNG: the last frame as a picture

// Once the terminal is given back, so the report of a failure shows. A
// picture asked for and not written fails the run.
void WritePicture() {
  model::ScreenBuffer *b = model::TheConsole().active;
  std::string error;
  if (PicturePath.empty() || !b || picture::WriteScreen(PicturePath.c_str(), *b, &error)) return;
  fprintf(stderr, "cellua: %s\n", error.c_str());
  fflush(nullptr);
  _exit(1);
}

void Shutdown() {
  Present(true);
  SwallowReleases();
  GiveBack(Taken ? PrintedText() : std::string(), true);
  WritePicture();
}

const model::Frontend kFrontend = {PollInput,    WaitInput, Present,           InputModeChanged,
                                   TitleChanged, Shutdown,  RebuildReportText, SleepTakingInput};

void WriteNow(std::string_view bytes) {
  if (Taken && !WriteAll(bytes.data(), bytes.size())) Gone();
}

// OSC 4 ; i ; ? for each of the 16 slots a script's palette can redefine.
void AskPalette() {
  std::string ask;
  for (int i = 0; i < 16; i++) ask += "\x1b]4;" + std::to_string(i) + ";?\a";
  PaletteAskedNs = model::MonotonicNanoseconds();
  PaletteAnswered = false;
  SlotsAnswered = 0;
  SlotsTouched = 0;
  WriteNow(ask);
}

// A program whose standard output or input goes elsewhere (a file, a pipe)
// still has the terminal it was started from, as full-screen programs do.
int ControllingTerminal() {
  static int fd = -2;
  if (fd == -2) fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  return fd;
}

}  // namespace

bool TerminalAttach() {
  OutFd = isatty(STDOUT_FILENO) ? STDOUT_FILENO : ControllingTerminal();
  if (OutFd < 0 || tcgetattr(OutFd, &Saved) != 0) return false;
  const char *picturePath = getenv("CELLUA_PNG");
  PicturePath = picturePath ? picturePath : "";
  std::string error;
  if (!PicturePath.empty() && !picture::LoadFont(&error)) {
    fprintf(stderr, "cellua: %s\n", error.c_str());
    exit(1);
  }
  InFd = isatty(STDIN_FILENO) ? STDIN_FILENO : ControllingTerminal();
  winsize ws{};
  if (ioctl(OutFd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0)
    Cols = std::min<int>(ws.ws_col, 0x7FFF), Rows = std::min<int>(ws.ws_row, 0x7FFF);
  model::ModelInit(COORD{SHORT(Cols), SHORT(Rows)}, &kFrontend);
  // Without a terminal to read there is no console input, as on Windows
  // with input from elsewhere.
  if (InFd < 0)
    model::TheConsole().stdIn = model::NewHandle({model::ObjectKind::File, GENERIC_READ, nullptr, 0});
  ReadTerminalSize();
  if (pipe(WakePipe) == 0)
    for (int fd : WakePipe)
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK), fcntl(fd, F_SETFD, FD_CLOEXEC);
  Raw = Saved;
  MakeRaw(Raw);
  ApplyInputMode();
  Screen = render::Screen{};
  Screen.unicode = model::CodePage() == model::kCodePageUtf8;
  decoder::SetUnicodeCharacters(Screen.unicode);
  Screen.mode = ChooseColourMode();
  ReportColour = getenv("NO_COLOR") == nullptr;
  ChooseFeatures(Screen);
  BuildSequences();
  Attached = 1;
  InstallSignals();
  Take();
  if (InFd >= 0) {
    terminal_input::Attach({WriteNow, TerminalSetModes, RestoreAfterReleases, TerminalPaletteSlot});
    if (Screen.mode == render::ColourMode::Palette) AskPalette();
  }
  return true;
}

void TerminalSetModes(std::string_view on, std::string_view off) {
  HoldSignals hold;
  ExtraOn = on;
  ExtraOff = off;
  BuildSequences();
}

void TerminalRestore() { GiveBack({}, true); }

void TerminalPaletteSlot(int slot, int32_t rgb) {
  HoldSignals hold;
  Screen.slotOriginal[render::AnsiIndex(slot)] = rgb;
  PaletteAnswered = true;
  if (slot >= 0 && slot < 16) SlotsAnswered = uint16_t(SlotsAnswered | 1u << slot);
  BuildSequences();
}

void TerminalInputBytes(const char *bytes, size_t length) {
  terminal_input::Feed(std::string_view(bytes, length), terminal_input::NowMs());
}

}  // namespace terminal
