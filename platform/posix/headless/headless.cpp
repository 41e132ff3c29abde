// The headless front end: scripted input records released on their due
// times, and the screen and attribute dumps written at exit.
#include "platform/posix/headless/headless.h"

#include <signal.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/posix/cp437.h"
#include "platform/posix/glyphs.h"
#include "platform/posix/model/info.h"
#include "platform/posix/picture.h"
#include "platform/posix/unicode.h"

namespace headless {

// ---- The record file ----

using Tokens = std::vector<std::string_view>;

// Splits at blanks; a token that starts with '#' begins a comment.
static Tokens Split(std::string_view line) {
  Tokens tokens;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) i++;
    if (i == line.size() || line[i] == '#') break;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') i++;
    tokens.push_back(line.substr(start, i - start));
  }
  return tokens;
}

// Decimal or 0x hexadecimal, optionally negative, within [min, max].
static bool ParseNumber(std::string_view s, int64_t min, int64_t max, int64_t *out) {
  bool negative = !s.empty() && s[0] == '-';
  if (negative) s.remove_prefix(1);
  int base = 10;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  if (s.empty()) return false;
  int64_t value = 0;
  for (char c : s) {
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return false;
    value = value * base + digit;
    if (value > (int64_t(1) << 40)) return false;
  }
  if (negative) value = -value;
  if (value < min || value > max) return false;
  *out = value;
  return true;
}

// One UTF-8 character, as its code page 437 byte, or under code page 65001
// as its UTF-16 unit.
static bool ParseCharacter(std::string_view s, int *byte) {
  if (s.empty()) return false;
  unsigned char lead = static_cast<unsigned char>(s[0]);
  size_t length = lead < 0x80           ? 1
                  : (lead >> 5) == 0x6  ? 2
                  : (lead >> 4) == 0xE  ? 3
                  : (lead >> 3) == 0x1E ? 4
                                        : 0;
  if (length == 0 || s.size() != length) return false;
  uint32_t cp = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t i = 1; i < length; i++) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if ((c & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (c & 0x3F);
  }
  // The shortest form only: an overlong sequence is no character.
  static const uint32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kLeast[length]) return false;
  if (model::CodePage() == model::kCodePageUtf8) {
    *byte = int(cp > 0xFFFF ? 0xFFFD : cp);
    return true;
  }
  *byte = cp437::FromUnicode(cp);
  return *byte >= 0;
}

struct Field {
  const char *name;
  int64_t min, max;
  int64_t value;
  bool seen;
};

// Due times stop growing here (about 35 years), so that one added to the
// clock's origin in nanoseconds cannot overflow.
static constexpr int64_t kLatestDueMs = int64_t(1) << 40;
static constexpr int64_t kWord = 0xFFFF;
static constexpr int64_t kDword = 0xFFFFFFFF;

// Reads name=value options into `fields`; "char" takes a character or 0xNN.
static bool ParseFields(const Tokens &tokens, size_t first, std::vector<Field> &fields, std::string *error) {
  for (size_t i = first; i < tokens.size(); i++) {
    std::string_view token = tokens[i];
    size_t eq = token.find('=');
    std::string_view name = token.substr(0, eq);
    Field *field = nullptr;
    for (Field &f : fields)
      if (eq != std::string_view::npos && name == f.name) field = &f;
    if (!field) {
      *error = "unexpected '" + std::string(token) + "'";
      return false;
    }
    if (field->seen) {
      *error = "'" + std::string(name) + "' given twice";
      return false;
    }
    field->seen = true;
    std::string_view value = token.substr(eq + 1);
    bool ok;
    if (name == "char" && !(value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X'))) {
      int byte = 0;
      ok = ParseCharacter(value, &byte);
      field->value = byte;
    } else {
      ok = ParseNumber(value, field->min, field->max, &field->value);
    }
    if (!ok) {
      *error = "bad value '" + std::string(value) + "' for " + std::string(name);
      return false;
    }
  }
  return true;
}

static bool ParsePositional(const Tokens &tokens, size_t index, const char *what, int64_t min, int64_t max,
                            int64_t *out, std::string *error) {
  if (index >= tokens.size()) {
    *error = std::string("missing ") + what;
    return false;
  }
  if (!ParseNumber(tokens[index], min, max, out)) {
    *error = "bad " + std::string(what) + " '" + std::string(tokens[index]) + "'";
    return false;
  }
  return true;
}

static bool NoMore(const Tokens &tokens, size_t count, std::string *error) {
  if (tokens.size() <= count) return true;
  *error = "unexpected '" + std::string(tokens[count]) + "'";
  return false;
}

static bool ParseKey(const Tokens &t, INPUT_RECORD *r, std::string *error) {
  if (t.size() < 2 || (t[1] != "down" && t[1] != "up")) {
    *error = "key needs down or up";
    return false;
  }
  int64_t vk;
  if (!ParsePositional(t, 2, "virtual-key code", 0, kWord, &vk, error)) return false;
  const int64_t maxChar = model::CodePage() == model::kCodePageUtf8 ? kWord : 0xFF;
  std::vector<Field> f = {{"char", 0, maxChar, 0, false},
                          {"scan", 0, kWord, 0, false},
                          {"state", 0, kDword, 0, false},
                          {"repeat", 0, kWord, 1, false}};
  if (!ParseFields(t, 3, f, error)) return false;
  r->EventType = KEY_EVENT;
  KEY_EVENT_RECORD &k = r->Event.KeyEvent;
  k.bKeyDown = t[1] == "down";
  k.wVirtualKeyCode = WORD(vk);
  k.uChar.UnicodeChar = 0;
  if (model::CodePage() == model::kCodePageUtf8)
    k.uChar.UnicodeChar = WCHAR(f[0].value);
  else
    k.uChar.AsciiChar = CHAR(f[0].value);
  k.wVirtualScanCode = WORD(f[1].value);
  k.dwControlKeyState = DWORD(f[2].value);
  k.wRepeatCount = WORD(f[3].value);
  return true;
}

static bool ParseMouse(const Tokens &t, INPUT_RECORD *r, std::string *error) {
  int64_t x, y;
  if (!ParsePositional(t, 1, "X", -32768, 32767, &x, error)) return false;
  if (!ParsePositional(t, 2, "Y", -32768, 32767, &y, error)) return false;
  std::vector<Field> f = {
      {"buttons", 0, kDword, 0, false}, {"flags", 0, kDword, 0, false}, {"state", 0, kDword, 0, false}};
  if (!ParseFields(t, 3, f, error)) return false;
  r->EventType = MOUSE_EVENT;
  MOUSE_EVENT_RECORD &m = r->Event.MouseEvent;
  m.dwMousePosition = {SHORT(x), SHORT(y)};
  m.dwButtonState = DWORD(f[0].value);
  m.dwEventFlags = DWORD(f[1].value);
  m.dwControlKeyState = DWORD(f[2].value);
  return true;
}

static bool ParseFocus(const Tokens &t, INPUT_RECORD *r, std::string *error) {
  int64_t focus;
  if (!ParsePositional(t, 1, "focus flag (0 or 1)", 0, 1, &focus, error) || !NoMore(t, 2, error))
    return false;
  r->EventType = FOCUS_EVENT;
  r->Event.FocusEvent.bSetFocus = BOOL(focus);
  return true;
}

static bool ParseBufferSize(const Tokens &t, INPUT_RECORD *r, std::string *error) {
  int64_t cols, rows;
  if (!ParsePositional(t, 1, "COLS", -32768, 32767, &cols, error) ||
      !ParsePositional(t, 2, "ROWS", -32768, 32767, &rows, error) || !NoMore(t, 3, error))
    return false;
  r->EventType = WINDOW_BUFFER_SIZE_EVENT;
  r->Event.WindowBufferSizeEvent.dwSize = {SHORT(cols), SHORT(rows)};
  return true;
}

static bool ParseMenu(const Tokens &t, INPUT_RECORD *r, std::string *error) {
  int64_t id;
  if (!ParsePositional(t, 1, "command id", 0, kDword, &id, error) || !NoMore(t, 2, error)) return false;
  r->EventType = MENU_EVENT;
  r->Event.MenuEvent.dwCommandId = UINT(id);
  return true;
}

struct RecordKind {
  const char *name;
  bool (*parse)(const Tokens &, INPUT_RECORD *, std::string *);
};

static const RecordKind kRecordKinds[] = {
    {"key", ParseKey},         {"mouse", ParseMouse}, {"focus", ParseFocus},
    {"size", ParseBufferSize}, {"menu", ParseMenu},
};

// "dump" and "quit" take no fields.
static const struct {
  const char *name;
  Action action;
} kActions[] = {{"dump", Action::Dump}, {"quit", Action::Quit}};

// One line: a record, an action, a wait (which moves `due` on) or nothing.
static bool ParseLine(std::string_view line, int64_t *due, std::vector<ScriptedRecord> *records,
                      std::string *error) {
  Tokens t = Split(line);
  if (t.empty()) return true;
  if (t[0] == "wait") {
    int64_t ms;
    if (!ParsePositional(t, 1, "milliseconds", 0, kDword, &ms, error) || !NoMore(t, 2, error)) return false;
    *due = std::min(*due + ms, kLatestDueMs);
    return true;
  }
  for (const auto &action : kActions) {
    if (t[0] != action.name) continue;
    if (!NoMore(t, 1, error)) return false;
    ScriptedRecord scripted;
    scripted.dueMs = *due;
    scripted.action = action.action;
    records->push_back(scripted);
    return true;
  }
  for (const RecordKind &kind : kRecordKinds) {
    if (t[0] != kind.name) continue;
    ScriptedRecord scripted;
    scripted.dueMs = *due;
    if (!kind.parse(t, &scripted.record, error)) return false;
    records->push_back(scripted);
    return true;
  }
  *error = "unknown record '" + std::string(t[0]) + "'";
  return false;
}

bool ParseRecords(std::string_view text, std::vector<ScriptedRecord> *records, int *errorLine,
                  std::string *error) {
  int64_t due = 0;
  int number = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    number++;
    if (!ParseLine(line, &due, records, error)) {
      *errorLine = number;
      return false;
    }
  }
  return true;
}

// A console starts no larger than a screen buffer may grow.
bool ParseSize(const char *text, COORD *size) {
  std::string_view s(text);
  size_t x = s.find('x');
  if (x == std::string_view::npos) return false;
  for (std::string_view part : {s.substr(0, x), s.substr(x + 1)})
    if (part.empty() || part.find_first_not_of("0123456789") != std::string_view::npos) return false;
  int64_t cols, rows;
  if (!ParseNumber(s.substr(0, x), 1, 32767, &cols) || !ParseNumber(s.substr(x + 1), 1, 32767, &rows))
    return false;
  if (uint64_t(cols * rows) > model::kMaxBufferCells) return false;
  *size = {SHORT(cols), SHORT(rows)};
  return true;
}

// ---- The dumps ----

std::string ScreenText(model::ScreenBuffer &b) {
  std::string out;
  for (int y = b.window.Top; y <= b.window.Bottom; y++) {
    size_t keep = out.size();
    const CHAR_INFO *row = &b.At(b.window.Left, y);
    int width = b.window.Right - b.window.Left + 1;
    bool unicode = model::CodePage() == model::kCodePageUtf8;
    for (int x = 0; x < width; x++) {
      glyphs::Glyph g = glyphs::CellGlyph(row, width, x, unicode);
      if (g.cells == 0) continue;
      if (g.base) unicode::Append(out, g.base);
      unicode::Append(out, g.cp);
      if (g.cp != ' ') keep = out.size();
    }
    out.resize(keep);
    out += '\n';
  }
  return out;
}

std::string AttributeText(model::ScreenBuffer &b) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (int y = b.window.Top; y <= b.window.Bottom; y++) {
    for (int x = b.window.Left; x <= b.window.Right; x++) {
      WORD a = b.At(x, y).Attributes;
      out += kHex[(a >> 4) & 0xF];
      out += kHex[a & 0xF];
    }
    out += '\n';
  }
  return out;
}

// ---- The front end ----

static std::vector<ScriptedRecord> Script;
static size_t NextScripted = 0;
static int64_t OriginNs = 0;
static std::string ScreenPath, AttributesPath, PicturePath;
static int DumpCount = 0;        // dump records taken so far
static bool DumpFailed = false;  // a dump was not written: the run fails
static bool FinalDumpsDone = false;
static const char *TimeoutText = nullptr;  // CELLUA_TIMEOUT as given

// Why the run must end, set by a signal handler: the signal's number, or
// kTimedOut for the CELLUA_TIMEOUT alarm. 0 while the run goes on.
static constexpr int kTimedOut = -1;
static volatile sig_atomic_t PendingEnd = 0;

// A run asked to end gets this long to come back to the console (any input
// or sleep call) before it is ended without its dumps.
static constexpr int kGraceMs = 1000;

static int64_t ElapsedMs() { return (model::MonotonicNanoseconds() - OriginNs) / 1'000'000; }

static void Report(const std::string &message) { fprintf(stderr, "cellua: %s\n", message.c_str()); }

static void WriteTextDump(const std::string &path, const std::string &text) {
  FILE *f = fopen(path.c_str(), "wb");
  bool ok = f && fwrite(text.data(), 1, text.size(), f) == text.size();
  int writeError = errno;
  if (f && fclose(f) != 0 && ok) {
    ok = false;
    writeError = errno;
  }
  if (ok) return;
  Report("cannot write " + path + ": " + strerror(writeError));
  DumpFailed = true;
}

// Writes every dump that was asked for, each path followed by `suffix`.
static void WriteDumps(const std::string &suffix) {
  model::ScreenBuffer *active = model::TheConsole().active;
  if (!active) return;
  if (!ScreenPath.empty()) WriteTextDump(ScreenPath + suffix, ScreenText(*active));
  if (!AttributesPath.empty()) WriteTextDump(AttributesPath + suffix, AttributeText(*active));
  std::string error;
  if (!PicturePath.empty() && !picture::WriteScreen((PicturePath + suffix).c_str(), *active, &error)) {
    Report(error);
    DumpFailed = true;
  }
}

static void ArmAlarm(int64_t ms) {
  itimerval timer{};
  timer.it_value.tv_sec = time_t(ms / 1000);
  timer.it_value.tv_usec = suseconds_t(ms % 1000 * 1000);
  setitimer(ITIMER_REAL, &timer, nullptr);
}

// The run is ending: neither the timeout nor a signal's grace may cut the
// final dumps short.
static void WriteFinalDumps() {
  if (FinalDumpsDone) return;
  FinalDumpsDone = true;
  ArmAlarm(0);
  WriteDumps("");
}

// A dump that is missing fails the run, however it ended otherwise.
[[noreturn]] static void EndWithSignal(int sig) {
  WriteFinalDumps();
  if (DumpFailed) {
    fflush(nullptr);
    _exit(1);
  }
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  _exit(128 + sig);
}

[[noreturn]] static void EndWithTimeout() {
  Report(std::string("headless run timed out after ") + TimeoutText + " ms");
  exit(124);
}

// Called wherever the script comes back to the console.
static void EndIfAsked() {
  int why = PendingEnd;
  if (why == kTimedOut) EndWithTimeout();
  if (why != 0) EndWithSignal(why);
}

// Only async-signal-safe calls here, except for a signal the process sent
// itself (the console's own Ctrl+C, raised inside a read): the run is then in
// our code, not in the middle of the script, and ends at once.
static void OnSignal(int sig, siginfo_t *info, void *) {
  if (PendingEnd != 0) {
    if (sig != SIGALRM) return;
    static const char kStuck[] = "cellua: the script did not come back to the console; no dumps written\n";
    ssize_t ignored = write(2, kStuck, sizeof kStuck - 1);
    (void)ignored;
    int why = PendingEnd;
    if (why == kTimedOut) _exit(124);
    signal(why, SIG_DFL);
    raise(why);
    _exit(128 + why);
  }
  PendingEnd = sig == SIGALRM ? kTimedOut : sig;
  if (sig != SIGALRM && info->si_pid == getpid() && (info->si_code == SI_USER || info->si_code == SI_TKILL))
    EndWithSignal(sig);
  ArmAlarm(kGraceMs);
}

static void InstallSignalHandlers() {
  struct sigaction action {};
  action.sa_sigaction = OnSignal;
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGALRM}) sigaction(sig, &action, nullptr);
}

static void SleepUntilDue(int64_t dueMs) {
  int64_t until = OriginNs + dueMs * 1'000'000;
  timespec ts{time_t(until / 1'000'000'000), long(until % 1'000'000'000)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) EndIfAsked();
}

// A dump or quit waits until the script has taken every record before it.
static void Poll() {
  EndIfAsked();
  int64_t now = ElapsedMs();
  while (NextScripted < Script.size() && Script[NextScripted].dueMs <= now) {
    const ScriptedRecord &next = Script[NextScripted];
    if (next.action == Action::Queue) {
      model::QueueInput(next.record);
      NextScripted++;
      continue;
    }
    if (!model::TheConsole().input.records.empty()) return;
    NextScripted++;
    if (next.action == Action::Quit) exit(0);
    WriteDumps("." + std::to_string(++DumpCount));
  }
}

static void WaitInput(int ms) {
  Poll();
  if (!model::TheConsole().input.records.empty()) return;
  if (NextScripted == Script.size()) {
    if (ms >= 0) {
      SleepUntilDue(ElapsedMs() + ms);
      return;
    }
    fputs("cellua: headless input exhausted while the script waits for input\n", stderr);
    exit(1);
  }
  int64_t due = Script[NextScripted].dueMs;
  if (ms >= 0) due = std::min(due, ElapsedMs() + ms);
  SleepUntilDue(due);
  Poll();
}

// Nothing to show; but a sleeping or polling script is back at the console,
// where a pending end can be carried out.
static void Present(bool) { EndIfAsked(); }

static void Shutdown() {
  WriteFinalDumps();
  if (DumpFailed) {
    fflush(nullptr);
    _exit(1);
  }
}

static const model::Frontend kFrontend = {Poll,    WaitInput, Present, nullptr,
                                          nullptr, Shutdown,  nullptr, nullptr};

[[noreturn]] static void Fail(const std::string &message) {
  fprintf(stderr, "cellua: %s\n", message.c_str());
  exit(1);
}

// Reads the whole file; a path that opens but cannot be read (a directory)
// fails like one that does not open.
static bool ReadWholeFile(const char *path, std::string *text) {
  FILE *f = fopen(path, "rb");
  if (!f) return false;
  char chunk[4096];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) text->append(chunk, n);
  bool ok = !ferror(f);
  int readError = errno;
  fclose(f);
  errno = readError;
  return ok;
}

static void LoadScript(const char *path) {
  std::string text;
  if (!ReadWholeFile(path, &text))
    Fail(std::string("cannot read CELLUA_INPUT file ") + path + ": " + strerror(errno));
  int line = 0;
  std::string error;
  Script.clear();
  NextScripted = 0;
  if (!ParseRecords(text, &Script, &line, &error))
    Fail(std::string(path) + ":" + std::to_string(line) + ": " + error);
}

static std::string EnvPath(const char *name) {
  const char *value = getenv(name);
  return value ? value : "";
}

void Start(const char *sizeText) {
  COORD size{};
  if (!ParseSize(sizeText, &size))
    Fail(std::string("CELLUA_HEADLESS must be COLSxROWS, for example 80x25 (got '") + sizeText + "')");
  std::string input = EnvPath("CELLUA_INPUT");
  if (!input.empty()) LoadScript(input.c_str());
  int64_t timeoutMs = 0;
  const char *timeout = getenv("CELLUA_TIMEOUT");
  if (timeout && *timeout) {
    if (!ParseNumber(timeout, 1, INT32_MAX, &timeoutMs) || timeout[0] == '-' || timeout[0] == '0')
      Fail(std::string("CELLUA_TIMEOUT must be a number of milliseconds, 1 or more (got '") + timeout + "')");
    TimeoutText = timeout;
  }
  ScreenPath = EnvPath("CELLUA_SCREEN");
  AttributesPath = EnvPath("CELLUA_ATTRS");
  PicturePath = EnvPath("CELLUA_PNG");
  std::string error;
  if (!PicturePath.empty() && !picture::LoadFont(&error)) Fail(error);
  model::ModelInit(size, &kFrontend);
  OriginNs = model::MonotonicNanoseconds();
  InstallSignalHandlers();
  if (timeoutMs > 0) ArmAlarm(timeoutMs);
}

}  // namespace headless
