// Screen-buffer creation and activation, the titles, the console modes and
// the character-stream read with its cooked line editor.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/posix/model/info.h"
#include "platform/posix/model/model.h"

namespace model {

// Mode bits this console supports. It has no virtual-terminal sequences, so
// it refuses their bits (and DISABLE_NEWLINE_AUTO_RETURN, which belongs to
// them) as a Windows console without them does; scripts can tell from the
// failure.
static constexpr DWORD kInputModeBits = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                        ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT | ENABLE_INSERT_MODE |
                                        ENABLE_QUICK_EDIT_MODE | ENABLE_EXTENDED_FLAGS | ENABLE_AUTO_POSITION;
// Bits that change only when ENABLE_EXTENDED_FLAGS comes with them.
static constexpr DWORD kExtendedInputBits =
    ENABLE_INSERT_MODE | ENABLE_QUICK_EDIT_MODE | ENABLE_EXTENDED_FLAGS | ENABLE_AUTO_POSITION;
static constexpr DWORD kOutputModeBits =
    ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT | ENABLE_LVB_GRID_WORLDWIDE;
// A title and its terminator must stay below 64 KiB.
static constexpr size_t kMaxTitle = 65534;
// A cooked line holds at most this many characters before its CR LF.
static constexpr size_t kMaxLine = 65534;
static constexpr char kCtrlC = 0x03;
static constexpr int kTabStop = 8;

static void NotifyTitleChanged() {
  const Frontend *f = TheConsole().frontend;
  if (f && f->TitleChanged) f->TitleChanged();
}

static void NotifyInputModeChanged() {
  const Frontend *f = TheConsole().frontend;
  if (f && f->InputModeChanged) f->InputModeChanged();
}

// The process's command line, its arguments joined by single spaces.
static std::string CommandLine() {
  std::string text;
  int fd = open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    char chunk[4096];
    while (text.size() < kMaxTitle) {
      ssize_t n = read(fd, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      text.append(chunk, size_t(n));
    }
    close(fd);
  }
  if (text.size() > kMaxTitle) text.resize(kMaxTitle);
  // Each argument ends with a zero byte.
  while (!text.empty() && text.back() == '\0') text.pop_back();
  std::replace(text.begin(), text.end(), '\0', ' ');
#if defined(__APPLE__) || defined(__FreeBSD__) || defined(__NetBSD__) || defined(__OpenBSD__)
  if (text.empty() && getprogname()) text = getprogname();
#endif
  if (text.empty()) text = "cellua";
  return text;
}

// A console starts with the command line as its title.
static void KnowTitles(Console &con) {
  if (con.titlesKnown) return;
  con.originalTitle = CommandLine();
  con.title = con.originalTitle;
  con.titlesKnown = true;
}

// Copies what fits of `text` into a caller's buffer of `size` characters,
// always zero-terminated when there is room for anything.
static void CopyTitle(const std::string &text, LPSTR buffer, DWORD size) {
  if (size == 0) return;
  size_t n = std::min<size_t>(text.size(), size - 1);
  memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

// Looks up an input buffer or screen buffer handle; plain files fail as
// Windows fails them.
static HandleEntry *LookupConsoleObject(HANDLE h, DWORD access) {
  HandleEntry *entry = LookupHandle(h);
  if (!entry) return nullptr;
  if (entry->kind == ObjectKind::File) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if ((entry->access & access) != access) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  return entry;
}

static bool SetInputMode(InputBuffer &in, DWORD mode) {
  if ((mode & ~kInputModeBits) || ((mode & ENABLE_ECHO_INPUT) && !(mode & ENABLE_LINE_INPUT))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (!(mode & ENABLE_EXTENDED_FLAGS)) mode = (mode & ~kExtendedInputBits) | (in.mode & kExtendedInputBits);
  bool changed = mode != in.mode;
  in.mode = mode;
  if (changed) NotifyInputModeChanged();
  return true;
}

static bool SetOutputMode(ScreenBuffer &b, DWORD mode) {
  if (mode & ~kOutputModeBits) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  b.outputMode = mode;
  return true;
}

// Waits until the input queue holds a record. Fails when no front end can
// ever deliver one.
static bool WaitForRecord(InputBuffer &in) {
  if (in.records.empty()) FrontendPoll();
  while (in.records.empty()) {
    const Frontend *f = TheConsole().frontend;
    if (!f || !f->WaitInput) {
      SetLastError(ERROR_OPERATION_ABORTED);
      return false;
    }
    FrontendPresent(true);
    f->WaitInput(-1);
    FrontendPoll();
  }
  return true;
}

// The character a record gives a character-stream read, and how many times:
// only key presses that produce a character count.
static bool KeyCharacter(const INPUT_RECORD &r, char *c, unsigned *repeat) {
  if (r.EventType != KEY_EVENT || !r.Event.KeyEvent.bKeyDown) return false;
  *c = r.Event.KeyEvent.uChar.AsciiChar;
  *repeat = std::max<unsigned>(r.Event.KeyEvent.wRepeatCount, 1);
  return *c != '\0';
}

// Ctrl+C under processed input is the console's signal to the process, whose
// default effect is to end it. The read it interrupts fails.
static BOOL InterruptRead() {
  raise(SIGINT);
  SetLastError(ERROR_OPERATION_ABORTED);
  return FALSE;
}

static void Echo(const char *text, size_t length) {
  ScreenBuffer *out = TheConsole().active;
  if (out) WriteText(*out, text, length);
}

// How far the echo of `c` moves the cursor, in cells along the rows, as
// WriteText moves it. Under processed output a bell does not move it, a line
// feed goes to the next row and a tab to the next stop of 8 (at most to the
// row end); without wrapping the cursor stays on the last column.
static int EchoWidth(char c) {
  const ScreenBuffer *out = TheConsole().active;
  if (!out || out->size.X <= 0) return 0;
  int width = out->size.X;
  int x = std::clamp<int>(out->cursor.X, 0, width - 1);
  bool processed = out->outputMode & ENABLE_PROCESSED_OUTPUT;
  if (processed && c == '\a') return 0;
  if (processed && c == '\n') return width - x;
  int end = processed && c == '\t' ? std::min((x / kTabStop + 1) * kTabStop, width) : x + 1;
  if (end == width && !(out->outputMode & ENABLE_WRAP_AT_EOL_OUTPUT)) end--;
  return end - x;
}

// Takes back the echo of the last character, `cells` wide: blanks the cells
// before the cursor and moves onto the first. Before the start of a row lies
// the end of the row above, where the echo wrapped from (the rows have
// scrolled with it).
static void EraseEcho(int cells) {
  ScreenBuffer *out = TheConsole().active;
  if (!out || !out->Contains(out->cursor.X, out->cursor.Y)) return;
  ScreenBuffer &b = *out;
  NoteScreenChange();
  for (; cells > 0; cells--) {
    if (b.cursor.X > 0) {
      b.cursor.X--;
    } else if (b.cursor.Y > 0) {
      b.cursor.Y--;
      b.cursor.X = SHORT(b.size.X - 1);
    } else {
      break;
    }
    CHAR_INFO &cell = b.At(b.cursor.X, b.cursor.Y);
    cell.Char.UnicodeChar = 0;
    cell.Char.AsciiChar = ' ';
    cell.Attributes = b.attributes;
  }
  ScrollWindowToCursor(b);
}

// Takes one press of the key at the front of the queue: a repeated key
// stays queued with one repeat fewer, so the presses after the one that ends
// a line are left for the next read.
static bool TakeKeyPress(InputBuffer &in, char *c) {
  INPUT_RECORD &r = in.records.front();
  unsigned repeat;
  bool isCharacter = KeyCharacter(r, c, &repeat);
  if (isCharacter && repeat > 1)
    r.Event.KeyEvent.wRepeatCount = WORD(repeat - 1);
  else
    in.records.pop_front();
  return isCharacter;
}

// Edits one line from key presses until Enter. With processed input,
// backspace removes the last character and Enter gives CR LF; without it both
// are plain characters and Enter gives a lone CR.
static BOOL ReadCookedLine(InputBuffer &in, std::string *line) {
  bool processed = in.mode & ENABLE_PROCESSED_INPUT;
  bool echo = in.mode & ENABLE_ECHO_INPUT;
  std::vector<int> echoWidths;  // the cells each character's echo took
  for (;;) {
    if (!WaitForRecord(in)) return FALSE;
    char c;
    if (!TakeKeyPress(in, &c)) continue;
    if (processed && c == kCtrlC) return InterruptRead();
    if (c == '\r') {
      *line += processed ? "\r\n" : "\r";
      if (echo) Echo("\r\n", 2);
      return TRUE;
    }
    if (processed && c == '\b') {
      if (line->empty()) continue;
      line->pop_back();
      if (echo) EraseEcho(echoWidths.back());
      echoWidths.pop_back();
      continue;
    }
    if (line->size() >= kMaxLine) continue;
    *line += c;
    echoWidths.push_back(echo ? EchoWidth(c) : 0);
    if (echo) Echo(&c, 1);
  }
}

// Takes the characters that are there, waiting for the first one.
static BOOL ReadRaw(InputBuffer &in, char *buffer, DWORD length, DWORD *count) {
  bool processed = in.mode & ENABLE_PROCESSED_INPUT;
  while (*count < length) {
    if (in.records.empty()) {
      if (*count > 0) FrontendPoll();
      if (*count > 0 && in.records.empty()) break;
      if (!WaitForRecord(in)) return FALSE;
    }
    INPUT_RECORD &r = in.records.front();
    char c;
    unsigned repeat;
    if (!KeyCharacter(r, &c, &repeat)) {
      in.records.pop_front();
      continue;
    }
    if (processed && c == kCtrlC) {
      if (*count > 0) break;  // the characters before it are delivered first
      in.records.pop_front();
      return InterruptRead();
    }
    unsigned take = std::min<unsigned>(repeat, length - *count);
    memset(buffer + *count, c, take);
    *count += take;
    if (take == repeat)
      in.records.pop_front();
    else
      r.Event.KeyEvent.wRepeatCount = WORD(repeat - take);
  }
  return TRUE;
}

// Hands out up to `length` characters of a finished line; the rest waits for
// the next read.
static DWORD TakeCooked(InputBuffer &in, char *buffer, DWORD length) {
  DWORD n = DWORD(std::min<size_t>(in.cooked.size(), length));
  memcpy(buffer, in.cooked.data(), n);
  in.cooked.erase(0, n);
  return n;
}

}  // namespace model

using namespace model;

HANDLE WINAPI CreateConsoleScreenBuffer(DWORD dwDesiredAccess, DWORD dwShareMode, const SECURITY_ATTRIBUTES *,
                                        DWORD dwFlags, LPVOID) {
  Console &con = TheConsole();
  if (!con.active) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_HANDLE_VALUE;
  }
  if (dwFlags != CONSOLE_TEXTMODE_BUFFER) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  // A new buffer is as large as the active buffer's window and takes its
  // colours; everything else starts fresh.
  const ScreenBuffer &from = *con.active;
  COORD size{SHORT(from.window.Right - from.window.Left + 1),
             SHORT(from.window.Bottom - from.window.Top + 1)};
  ScreenBuffer *b = NewScreenBuffer(size, SMALL_RECT{0, 0, SHORT(size.X - 1), SHORT(size.Y - 1)});
  b->attributes = from.attributes;
  b->popupAttributes = from.popupAttributes;
  std::copy(std::begin(from.palette), std::end(from.palette), b->palette);
  b->paletteChanged = from.paletteChanged;
  b->shareMode = dwShareMode & (FILE_SHARE_READ | FILE_SHARE_WRITE);
  for (CHAR_INFO &cell : b->storage) cell.Attributes = b->attributes;
  return NewHandle({ObjectKind::Screen, dwDesiredAccess & (GENERIC_READ | GENERIC_WRITE), b, -1});
}

BOOL WINAPI SetConsoleActiveScreenBuffer(HANDLE hConsoleOutput) {
  ScreenBuffer *b = LookupScreen(hConsoleOutput, 0);
  if (!b) return FALSE;
  TheConsole().active = b;
  CollectScreenBuffers();
  return TRUE;
}

// The console for a title read into a caller's buffer of `size` characters,
// its titles known; null, with the last error set, when there is no console
// or no buffer for a nonzero size.
static Console *ConsoleForTitleRead(LPSTR buffer, DWORD size) {
  Console &con = TheConsole();
  if (!con.active) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (!buffer && size > 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  KnowTitles(con);
  return &con;
}

DWORD WINAPI GetConsoleTitleA(LPSTR lpConsoleTitle, DWORD nSize) {
  Console *con = ConsoleForTitleRead(lpConsoleTitle, nSize);
  if (!con) return 0;
  CopyTitle(con->title, lpConsoleTitle, nSize);
  return DWORD(con->title.size());
}

DWORD WINAPI GetConsoleOriginalTitleA(LPSTR lpConsoleTitle, DWORD nSize) {
  Console *con = ConsoleForTitleRead(lpConsoleTitle, nSize);
  if (!con) return 0;
  CopyTitle(con->originalTitle, lpConsoleTitle, nSize);
  if (con->originalTitle.size() >= nSize) {
    SetLastError(ERROR_SUCCESS);  // too small a buffer is no failure, only a zero
    return 0;
  }
  return DWORD(con->originalTitle.size());
}

BOOL WINAPI SetConsoleTitleA(LPCSTR lpConsoleTitle) {
  Console &con = TheConsole();
  if (!con.active) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  size_t length = lpConsoleTitle ? strnlen(lpConsoleTitle, kMaxTitle + 1) : 0;
  if (!lpConsoleTitle || length > kMaxTitle) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  KnowTitles(con);
  if (con.title.compare(0, std::string::npos, lpConsoleTitle, length) == 0) return TRUE;
  con.title.assign(lpConsoleTitle, length);
  NotifyTitleChanged();
  return TRUE;
}

BOOL WINAPI GetConsoleMode(HANDLE hConsoleHandle, LPDWORD lpMode) {
  HandleEntry *entry = LookupConsoleObject(hConsoleHandle, GENERIC_READ);
  if (!entry) return FALSE;
  if (!lpMode) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *lpMode = entry->kind == ObjectKind::Input ? TheConsole().input.mode : entry->screen->outputMode;
  return TRUE;
}

BOOL WINAPI SetConsoleMode(HANDLE hConsoleHandle, DWORD dwMode) {
  HandleEntry *entry = LookupConsoleObject(hConsoleHandle, GENERIC_READ);
  if (!entry) return FALSE;
  if (entry->kind == ObjectKind::Input) return SetInputMode(TheConsole().input, dwMode);
  return SetOutputMode(*entry->screen, dwMode);
}

BOOL WINAPI ReadConsoleA(HANDLE hConsoleInput, LPVOID lpBuffer, DWORD nNumberOfCharsToRead,
                         LPDWORD lpNumberOfCharsRead, LPVOID) {
  InputBuffer *in = LookupInput(hConsoleInput, GENERIC_READ);
  if (!in) return FALSE;
  if (!lpBuffer && nNumberOfCharsToRead > 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  char *buffer = static_cast<char *>(lpBuffer);
  DWORD count = 0;
  BOOL ok = TRUE;
  if (nNumberOfCharsToRead == 0) {
    // Nothing asked, nothing waited for.
  } else if (!in->cooked.empty()) {
    count = TakeCooked(*in, buffer, nNumberOfCharsToRead);
  } else if (in->mode & ENABLE_LINE_INPUT) {
    std::string line;
    ok = ReadCookedLine(*in, &line);
    if (ok) {
      in->cooked = std::move(line);
      count = TakeCooked(*in, buffer, nNumberOfCharsToRead);
    }
  } else {
    ok = ReadRaw(*in, buffer, nNumberOfCharsToRead, &count);
  }
  if (lpNumberOfCharsRead) *lpNumberOfCharsRead = ok ? count : 0;
  return ok;
}
