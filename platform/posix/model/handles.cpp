// Screen-buffer creation and activation, the titles, the console modes and
// the character-stream read (the cooked line editor is in cooked.cpp).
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
static constexpr WCHAR kCtrlC = 0x03;

static void NotifyTitleChanged() {
  const Frontend *f = TheConsole().frontend;
  if (f && f->TitleChanged) WithMemory(f->TitleChanged);
}

static void NotifyInputModeChanged() {
  const Frontend *f = TheConsole().frontend;
  if (f && f->InputModeChanged) WithMemory(f->InputModeChanged);
}

// The process's command line, its arguments joined by single spaces.
static std::string CommandLine() {
  char chunk[4096];
  std::string text;
  text.reserve(kMaxTitle + sizeof chunk);  // no allocation while the file is open
  int fd = open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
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

// A console starts with the command line as its title. False when there is
// no memory for the titles.
static bool KnowTitles(Console &con) {
  if (con.titlesKnown) return true;
  if (!WithMemory([&] {
        std::string title = CommandLine();
        con.originalTitle = title;
        con.title = std::move(title);
      }))
    return false;
  con.titlesKnown = true;
  return true;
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

// The character a record gives a character-stream read, and how many times:
// only key presses that produce a character count.
static bool KeyCharacter(const INPUT_RECORD &r, WCHAR *c, unsigned *repeat) {
  if (r.EventType != KEY_EVENT || !r.Event.KeyEvent.bKeyDown) return false;
  *c = KeyChar(r.Event.KeyEvent);
  *repeat = std::max<unsigned>(r.Event.KeyEvent.wRepeatCount, 1);
  return *c != 0;
}

// Ctrl+C under processed input is the console's signal to the process, whose
// default effect is to end it. The read it interrupts fails.
static BOOL InterruptRead() {
  raise(SIGINT);
  SetLastError(ERROR_OPERATION_ABORTED);
  return FALSE;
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
    WCHAR c;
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
    std::string bytes;
    AppendCharacter(bytes, c);
    // A character of several bytes goes whole into the buffer, or waits.
    unsigned take = std::min<unsigned>(repeat, unsigned((length - *count) / bytes.size()));
    if (take == 0 && *count > 0) break;
    if (take == 0) {  // a buffer smaller than one character gets its start
      memcpy(buffer, bytes.data(), length);
      *count = length;
      take = 1;
    }
    for (unsigned i = 0; i < take && *count < length; i++, *count += DWORD(bytes.size()))
      memcpy(buffer + *count, bytes.data(), bytes.size());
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
  ScreenBuffer *b = nullptr;
  if (!WithMemory([&] {
        b = NewScreenBuffer(size, SMALL_RECT{0, 0, SHORT(size.X - 1), SHORT(size.Y - 1)});
      })) {
    NoMemory();
    return INVALID_HANDLE_VALUE;
  }
  b->attributes = from.attributes;
  b->popupAttributes = from.popupAttributes;
  std::copy(std::begin(from.palette), std::end(from.palette), b->palette);
  b->paletteChanged = from.paletteChanged;
  b->shareMode = dwShareMode & (FILE_SHARE_READ | FILE_SHARE_WRITE);
  for (CHAR_INFO &cell : b->storage) cell.Attributes = b->attributes;
  HANDLE h = nullptr;
  if (!WithMemory([&] {
        h = NewHandle({ObjectKind::Screen, dwDesiredAccess & (GENERIC_READ | GENERIC_WRITE), b, -1});
      })) {
    CollectScreenBuffers();  // the buffer no handle names
    NoMemory();
    return INVALID_HANDLE_VALUE;
  }
  return h;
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
  if (!KnowTitles(con)) {
    NoMemory();
    return nullptr;
  }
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
  if (!KnowTitles(con)) return NoMemory();
  if (con.title.compare(0, std::string::npos, lpConsoleTitle, length) == 0) return TRUE;
  if (!WithMemory([&] { con.title.assign(lpConsoleTitle, length); })) return NoMemory();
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
    if (!WithMemory([&] { ok = ReadCookedLine(*in, &line); })) ok = NoMemory();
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
