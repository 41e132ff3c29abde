// The terminal's input side: tty reads, decoding into the model's input
// queue, Ctrl+C with processed input, and the terminal's input modes.
#include "platform/posix/terminal_input.h"

#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "platform/posix/decoder.h"
#include "platform/posix/model.h"

namespace terminal_input {

namespace {

// Input modes of the terminal, each set at attach (or when the console input
// mode asks) and reset on every way out.
constexpr std::string_view kPasteOn = "\x1b[?2004h";   // CSI ? 2004 h: bracketed paste on
constexpr std::string_view kPasteOff = "\x1b[?2004l";  // CSI ? 2004 l: bracketed paste off
constexpr std::string_view kFocusOn = "\x1b[?1004h";   // CSI ? 1004 h: focus in/out reports on
constexpr std::string_view kFocusOff = "\x1b[?1004l";  // CSI ? 1004 l: focus reports off
constexpr std::string_view kWin32On = "\x1b[?9001h";   // CSI ? 9001 h: win32-input-mode on
constexpr std::string_view kWin32Off = "\x1b[?9001l";  // CSI ? 9001 l: win32-input-mode off
// CSI ? u, then CSI c: ask for the kitty keyboard flags; the primary device
// attributes that follow are answered by every terminal, so a reply to the
// first comes before them or not at all.
constexpr std::string_view kKittyQuery = "\x1b[?u\x1b[c";
constexpr std::string_view kKittyPop = "\x1b[<u";  // CSI < u: pop the kitty flags pushed
// CSI ? 1000 h, CSI ? 1003 h, CSI ? 1006 h: report button presses and
// releases, then all motion, in the SGR form. Off in the reverse order.
constexpr std::string_view kMouseOn = "\x1b[?1000h\x1b[?1003h\x1b[?1006h";
constexpr std::string_view kMouseOff = "\x1b[?1006l\x1b[?1003l\x1b[?1000l";

// The kitty flags asked for: every key as an escape code with its press,
// repeat and release, its place on a US keyboard and the text it types.
constexpr int kKittyFlags = decoder::kKittyDisambiguate | decoder::kKittyReportEvents |
                            decoder::kKittyReportAlternates | decoder::kKittyReportAllKeys |
                            decoder::kKittyReportText;

struct State {
  int fd = -1;
  Hooks hooks{};
  decoder::Decoder decoder;
  bool mouseOn = false;
  bool kittyPushed = false;
};

State &TheState() {
  static State state;
  return state;
}

// Two buffers for the restore sequence: the one in use is never written, so
// a signal handler always reads a whole sequence.
struct RestoreBuffer {
  char bytes[128];
  size_t length;
};
RestoreBuffer restoreBuffers[2];
std::atomic<int> restoreIndex{0};

void UpdateRestoreSequence() {
  const State &s = TheState();
  std::string text;
  if (s.kittyPushed) text += kKittyPop;
  if (s.mouseOn) text += kMouseOff;
  if (s.fd >= 0) {
    text += kWin32Off;
    text += kFocusOff;
    text += kPasteOff;
  }
  int next = 1 - restoreIndex.load();
  RestoreBuffer &buffer = restoreBuffers[next];
  buffer.length = std::min(text.size(), sizeof buffer.bytes);
  memcpy(buffer.bytes, text.data(), buffer.length);
  restoreIndex.store(next);
}

uint64_t NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
}

void Write(std::string_view bytes) {
  const State &s = TheState();
  if (s.hooks.write && !bytes.empty()) s.hooks.write(bytes);
}

bool MouseWanted() {
  DWORD mode = model::TheConsole().input.mode;
  return (mode & ENABLE_MOUSE_INPUT) && !(mode & ENABLE_QUICK_EDIT_MODE);
}

bool IsCtrlC(const INPUT_RECORD &r) {
  if (r.EventType != KEY_EVENT || !r.Event.KeyEvent.bKeyDown) return false;
  const KEY_EVENT_RECORD &k = r.Event.KeyEvent;
  return k.wVirtualKeyCode == 'C' && k.uChar.AsciiChar == 0x03;
}

// Ctrl+C with processed input ends the process as Windows' default handler
// does: the terminal first goes back to how it was, then SIGINT with its
// default action gives the shell the usual interrupted status.
[[noreturn]] void InterruptProcess() {
  const State &s = TheState();
  if (s.hooks.restore) s.hooks.restore();
  signal(SIGINT, SIG_DFL);
  raise(SIGINT);
  _exit(128 + SIGINT);
}

// The terminal went away: end as a process whose terminal hangs up.
[[noreturn]] void HangUp() {
  const State &s = TheState();
  if (s.hooks.restore) s.hooks.restore();
  signal(SIGHUP, SIG_DFL);
  raise(SIGHUP);
  _exit(128 + SIGHUP);
}

void Deliver(const std::vector<INPUT_RECORD> &records) {
  DWORD mode = model::TheConsole().input.mode;
  for (const INPUT_RECORD &r : records) {
    if ((mode & ENABLE_PROCESSED_INPUT) && IsCtrlC(r)) InterruptProcess();
    // Reports already on their way when mouse input was switched off.
    if (r.EventType == MOUSE_EVENT && !TheState().mouseOn) continue;
    model::QueueInput(r);
  }
}

void TakeReplies() {
  State &s = TheState();
  decoder::TerminalReplies replies = s.decoder.TakeReplies();
  if (replies.kittyFlags >= 0 && !s.kittyPushed) {
    // CSI > flags u: push the kitty keyboard flags.
    Write("\x1b[>" + std::to_string(kKittyFlags) + "u");
    s.kittyPushed = true;
    s.decoder.SetKittyFlags(kKittyFlags);
    UpdateRestoreSequence();
  }
}

void Tick(uint64_t now) {
  std::vector<INPUT_RECORD> records;
  TheState().decoder.Tick(now, records);
  Deliver(records);
}

}  // namespace

void Attach(int fd, const Hooks &hooks) {
  State &s = TheState();
  s.fd = fd;
  s.hooks = hooks;
  s.decoder = decoder::Decoder{};
  s.kittyPushed = false;
  s.mouseOn = false;
  std::string on;
  on += kPasteOn;
  on += kFocusOn;
  on += kWin32On;
  on += kKittyQuery;
  UpdateRestoreSequence();
  Write(on);
  InputModeChanged();
}

const char *RestoreSequence(size_t *length) {
  const RestoreBuffer &buffer = restoreBuffers[restoreIndex.load()];
  *length = buffer.length;
  return buffer.bytes;
}

void Feed(std::string_view bytes, uint64_t nowMs) {
  State &s = TheState();
  const model::Console &con = model::TheConsole();
  if (con.active) s.decoder.SetWindowOrigin({con.active->window.Left, con.active->window.Top});
  std::vector<INPUT_RECORD> records;
  s.decoder.Feed(bytes, nowMs, records);
  Deliver(records);
  TakeReplies();
}

void Poll() {
  State &s = TheState();
  if (s.fd < 0) return;
  // Bounded, so a terminal that floods input cannot keep the caller here.
  for (int reads = 0; reads < 64; reads++) {
    pollfd p{s.fd, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) break;
    if (!(p.revents & POLLIN)) {
      if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) HangUp();
      break;
    }
    char buffer[4096];
    ssize_t n = read(s.fd, buffer, sizeof buffer);
    if (n == 0) HangUp();
    if (n < 0) break;
    Feed(std::string_view(buffer, size_t(n)), NowMs());
  }
  Tick(NowMs());
}

void Wait(int ms) {
  State &s = TheState();
  if (s.fd < 0) return;
  int tick = s.decoder.MsUntilTick(NowMs());
  int timeout = ms < 0 ? tick : tick < 0 ? ms : std::min(ms, tick);
  pollfd p{s.fd, POLLIN, 0};
  poll(&p, 1, timeout);
  Poll();
}

void InputModeChanged() {
  State &s = TheState();
  if (s.fd < 0) return;
  bool wanted = MouseWanted();
  if (wanted == s.mouseOn) return;
  s.mouseOn = wanted;
  UpdateRestoreSequence();
  Write(wanted ? kMouseOn : kMouseOff);
}

}  // namespace terminal_input
