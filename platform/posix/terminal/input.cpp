// The terminal's input side: decoding into the model's input queue, Ctrl+C
// with processed input, and the terminal's input modes.
#include "platform/posix/terminal/input.h"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/posix/model/model.h"
#include "platform/posix/terminal/decoder.h"

namespace terminal_input {

namespace {

// Input modes of the terminal: on while the terminal is ours (the mouse only
// while the console input mode asks for it), off whenever it is given back.
constexpr std::string_view kPasteOn = "\x1b[?2004h";   // CSI ? 2004 h: bracketed paste on
constexpr std::string_view kPasteOff = "\x1b[?2004l";  // CSI ? 2004 l: bracketed paste off
constexpr std::string_view kFocusOn = "\x1b[?1004h";   // CSI ? 1004 h: focus in/out reports on
constexpr std::string_view kFocusOff = "\x1b[?1004l";  // CSI ? 1004 l: focus reports off
constexpr std::string_view kWin32On = "\x1b[?9001h";   // CSI ? 9001 h: win32-input-mode on
constexpr std::string_view kWin32Off = "\x1b[?9001l";  // CSI ? 9001 l: win32-input-mode off
// DECCKM and DECKPAM (terminfo's smkx): cursor keys and keypad in
// application mode, so that the keypad's keys are told from the main ones.
constexpr std::string_view kKeypadOn = "\x1b[?1h\x1b=";
constexpr std::string_view kKeypadOff = "\x1b[?1l\x1b>";  // rmkx
// xterm only: Alt as an ESC prefix, not the eighth bit (CSI ? 1036, saved
// and restored with XTSAVE/XTRESTORE), and modifyOtherKeys level 2 (CSI > 4;
// 2 m), which reports Ctrl and Alt with any key, Ctrl+punctuation included.
constexpr std::string_view kXtermKeysOn = "\x1b[?1036s\x1b[?1036h\x1b[>4;2m";
constexpr std::string_view kXtermKeysOff = "\x1b[>4m\x1b[?1036r";
// CSI ? 1000 h, CSI ? 1003 h, CSI ? 1006 h: report button presses and
// releases, then all motion, in the SGR form. Off in the reverse order.
constexpr std::string_view kMouseOn = "\x1b[?1000h\x1b[?1003h\x1b[?1006h";
constexpr std::string_view kMouseOff = "\x1b[?1006l\x1b[?1003l\x1b[?1000l";
// CSI ? u: ask for the kitty keyboard flags. A terminal that does not speak
// the protocol ignores it; nothing waits for the answer, which may come at
// any time.
constexpr std::string_view kKittyQuery = "\x1b[?u";
constexpr std::string_view kKittyPop = "\x1b[<u";  // CSI < u: pop the kitty flags pushed

// The kitty flags asked for: every key as an escape code with its press,
// repeat and release, its place on a US keyboard and the text it types.
constexpr int kKittyFlags = decoder::kKittyDisambiguate | decoder::kKittyReportEvents |
                            decoder::kKittyReportAlternates | decoder::kKittyReportAllKeys |
                            decoder::kKittyReportText;

struct State {
  bool attached = false;
  Hooks hooks{};
  decoder::Decoder decoder;
  bool mouseOn = false;
  bool kittyPushed = false;
  decoder::Terminal terminal = decoder::Terminal::kOther;
  bool swallowing = false;  // key releases read at exit, dropped
};

State &TheState() {
  static State state;
  return state;
}

// CSI > flags u: push the kitty keyboard flags.
std::string KittyPush() { return "\x1b[>" + std::to_string(kKittyFlags) + "u"; }

void Write(std::string_view bytes) {
  const State &s = TheState();
  if (s.hooks.write && !bytes.empty()) s.hooks.write(bytes);
}

// Which terminal this is, where its keys need it. xterm says so in its
// XTERM_VERSION, which terminals started from it inherit: those that name
// themselves otherwise are not xterm.
decoder::Terminal DetectTerminal() {
  const char *term = getenv("TERM");
  std::string_view t = term ? term : "";
  if (t.substr(0, 4) == "rxvt") return decoder::Terminal::kRxvt;
  if (t == "st" || t.substr(0, 3) == "st-") return decoder::Terminal::kSt;
  bool xtermTerm = t.substr(0, 5) == "xterm" && t.find("kitty") == std::string_view::npos;
  if (xtermTerm && getenv("XTERM_VERSION") && !getenv("VTE_VERSION") && !getenv("KONSOLE_VERSION"))
    return decoder::Terminal::kXterm;
  return decoder::Terminal::kOther;
}

// The modes every take turns on, in the order they go on.
std::string ModesOn() {
  const State &s = TheState();
  std::string on;
  on += kPasteOn;
  on += kFocusOn;
  on += kWin32On;
  on += kKeypadOn;
  if (s.terminal == decoder::Terminal::kXterm) on += kXtermKeysOn;
  if (s.mouseOn) on += kMouseOn;
  return on;
}

// Tells the front end which modes to set when it takes the terminal again
// and to reset when it gives it back.
void PublishModes() {
  const State &s = TheState();
  if (!s.hooks.setModes) return;
  std::string on = ModesOn(), off;
  if (s.kittyPushed) on += KittyPush();
  if (s.kittyPushed) off += kKittyPop;
  if (s.mouseOn) off += kMouseOff;
  if (s.terminal == decoder::Terminal::kXterm) off += kXtermKeysOff;
  off += kKeypadOff;
  off += kWin32Off;
  off += kFocusOff;
  off += kPasteOff;
  s.hooks.setModes(on, off);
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
// default action gives the shell the usual interrupted status. (A terminal
// in its plain mode sends Ctrl+C as the interrupt character, which the tty
// turns into SIGINT itself; this is the way for the keyboard protocols,
// which send it as a report.)
[[noreturn]] void InterruptProcess() {
  const State &s = TheState();
  if (s.hooks.restoreAfterReleases) s.hooks.restoreAfterReleases();
  signal(SIGINT, SIG_DFL);
  raise(SIGINT);
  _exit(128 + SIGINT);
}

void Deliver(const std::vector<INPUT_RECORD> &records) {
  if (TheState().swallowing) return;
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
  for (int i = 0; i < 16; i++)
    if (replies.palette[i] >= 0 && s.hooks.paletteSlot) s.hooks.paletteSlot(i, replies.palette[i]);
  if (replies.kittyFlags < 0 || s.kittyPushed) return;
  s.kittyPushed = true;
  s.decoder.SetKittyFlags(kKittyFlags);
  PublishModes();
  Write(KittyPush());
}

}  // namespace

uint64_t NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
}

void Attach(const Hooks &hooks) {
  State &s = TheState();
  s.attached = true;
  s.hooks = hooks;
  s.decoder = decoder::Decoder{};
  s.kittyPushed = false;
  s.swallowing = false;
  s.terminal = DetectTerminal();
  s.decoder.SetTerminal(s.terminal);
  s.mouseOn = MouseWanted();
  PublishModes();
  Write(ModesOn() + std::string(kKittyQuery));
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

void Tick(uint64_t nowMs) {
  std::vector<INPUT_RECORD> records;
  TheState().decoder.Tick(nowMs, records);
  Deliver(records);
}

int WaitLimit(int ms, uint64_t nowMs) {
  int tick = TheState().decoder.MsUntilTick(nowMs);
  if (tick < 0) return ms;
  return ms < 0 ? tick : std::min(ms, tick);
}

bool KeysDown() { return TheState().decoder.KeysDown(); }

void SwallowInput(bool on) { TheState().swallowing = on; }

void InputModeChanged() {
  State &s = TheState();
  if (!s.attached) return;
  bool wanted = MouseWanted();
  if (wanted == s.mouseOn) return;
  s.mouseOn = wanted;
  PublishModes();
  Write(wanted ? kMouseOn : kMouseOff);
}

}  // namespace terminal_input
