// Process services: standard handles, closing handles, debugger output, the
// performance counter, sleeping and the system's message texts.
#include <fcntl.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/posix/model/model.h"

namespace model {

// 100-nanosecond ticks, the resolution a Windows performance counter reports.
static constexpr int64_t kCounterFrequency = 10'000'000;

int64_t MonotonicNanoseconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// A signal that wakes the sleep may be a resize or a continue after a stop:
// the front end shows what they changed at once, not when the sleep ends.
static void SleepNanoseconds(int64_t ns) {
  const Frontend *f = TheConsole().frontend;
  if (f && f->Sleep) {
    // A front end that runs out of memory while it waits sleeps the rest
    // without it.
    int64_t until = MonotonicNanoseconds() + ns;
    if (WithMemory([&] { f->Sleep(ns); })) return;
    ns = std::max<int64_t>(until - MonotonicNanoseconds(), 0);
  }
  int64_t until = MonotonicNanoseconds() + ns;
  timespec ts{time_t(until / 1'000'000'000), long(until % 1'000'000'000)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) FrontendPresent(true);
}

static void WriteAll(int fd, const char *text, size_t length) {
  while (length > 0) {
    ssize_t n = write(fd, text, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text += n;
    length -= size_t(n);
  }
}

struct SystemMessage {
  DWORD code;
  const char *text;
};

// The English texts Windows gives for the codes this console sets.
static const SystemMessage kSystemMessages[] = {
    {ERROR_SUCCESS, "The operation completed successfully.\r\n"},
    {ERROR_INVALID_FUNCTION, "Incorrect function.\r\n"},
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified.\r\n"},
    {ERROR_ACCESS_DENIED, "Access is denied.\r\n"},
    {ERROR_INVALID_HANDLE, "The handle is invalid.\r\n"},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough memory resources are available to process this command.\r\n"},
    {ERROR_OUTOFMEMORY, "Not enough storage is available to complete this operation.\r\n"},
    {ERROR_GEN_FAILURE, "A device attached to the system is not functioning.\r\n"},
    {ERROR_SHARING_VIOLATION,
     "The process cannot access the file because it is being used by another process.\r\n"},
    {ERROR_NOT_SUPPORTED, "The request is not supported.\r\n"},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect.\r\n"},
    {ERROR_BROKEN_PIPE, "The pipe has been ended.\r\n"},
    {ERROR_CALL_NOT_IMPLEMENTED, "This function is not supported on this system.\r\n"},
    {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small.\r\n"},
    {ERROR_NO_DATA, "The pipe is being closed.\r\n"},
    {ERROR_MR_MID_NOT_FOUND,
     "The system cannot find message text for message number 0x%1 in the message file for %2.\r\n"},
    {ERROR_OPERATION_ABORTED,
     "The I/O operation has been aborted because of either a thread exit or an application request.\r\n"},
};

static const char *FindSystemMessage(DWORD code) {
  for (const SystemMessage &m : kSystemMessages)
    if (m.code == code) return m.text;
  return nullptr;
}

// An insert is a percent sign followed by a digit 1..9 ("%1", "%2!d!").
static bool HasInserts(const char *text) {
  for (const char *p = strchr(text, '%'); p; p = strchr(p + 2, '%')) {
    if (p[1] >= '1' && p[1] <= '9') return true;
    if (p[1] == '\0') break;
  }
  return false;
}

// Where the debugger output goes: the file CELLUA_DEBUG names (appended,
// opened on first use), else standard error when it is no terminal
// (2>debug.log); -1 drops it, as with no debugger attached. Each call is one
// unbuffered write, so `tail -f` sees every line as it is written.
static int DebugOutputFd() {
  static int fd = -2;
  if (fd != -2) return fd;
  const char *path = getenv("CELLUA_DEBUG");
  if (path && *path)
    fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  else
    fd = isatty(STDERR_FILENO) ? -1 : STDERR_FILENO;
  return fd;
}

void OpenDebugOutput() {
  const char *path = getenv("CELLUA_DEBUG");
  if (DebugOutputFd() < 0 && path && *path)
    fprintf(stderr, "cellua: CELLUA_DEBUG: cannot open %s: %s; the debugger output is dropped\n", path,
            strerror(errno));
}

}  // namespace model

HANDLE WINAPI GetStdHandle(DWORD nStdHandle) {
  model::Console &con = model::TheConsole();
  if (!con.created) model::StartConsole();
  switch (nStdHandle) {
    case STD_INPUT_HANDLE:
      return con.stdIn;
    case STD_OUTPUT_HANDLE:
      return con.stdOut;
    case STD_ERROR_HANDLE:
      return con.stdErr;
    default:
      SetLastError(ERROR_INVALID_HANDLE);
      return INVALID_HANDLE_VALUE;
  }
}

// A screen buffer lives while a handle names it or it is active; the input
// buffer lives as long as the console. INVALID_HANDLE_VALUE is the process's
// own pseudo-handle, which closes successfully and stays open.
BOOL WINAPI CloseHandle(HANDLE hObject) {
  model::Console &con = model::TheConsole();
  if (hObject == INVALID_HANDLE_VALUE) return TRUE;
  model::HandleEntry *entry = model::LookupHandle(hObject);
  if (!entry) return FALSE;
  if (entry->kind == model::ObjectKind::Screen && entry->screen) entry->screen->handleCount--;
  if (entry->kind == model::ObjectKind::Input) con.input.handleCount--;
  con.handles.erase(reinterpret_cast<uintptr_t>(hObject));
  model::CollectScreenBuffers();
  return TRUE;
}

void WINAPI OutputDebugStringA(LPCSTR lpOutputString) {
  const int fd = model::DebugOutputFd();
  if (!lpOutputString || fd < 0) return;
  model::WriteAll(fd, lpOutputString, strlen(lpOutputString));
}

BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER *lpFrequency) {
  if (!lpFrequency) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  lpFrequency->QuadPart = model::kCounterFrequency;
  return TRUE;
}

BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER *lpPerformanceCount) {
  if (!lpPerformanceCount) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  lpPerformanceCount->QuadPart = model::MonotonicNanoseconds() / (1'000'000'000 / model::kCounterFrequency);
  return TRUE;
}

// The script waits here, so the screen is brought up to date first. Sleep(0)
// only yields, like a frame loop that never waits, and stays rate-limited.
void WINAPI Sleep(DWORD dwMilliseconds) {
  model::FrontendPresent(dwMilliseconds > 0);
  if (dwMilliseconds == 0)
    sched_yield();
  else
    model::SleepNanoseconds(int64_t(dwMilliseconds) * 1'000'000);
}

// FORMAT_MESSAGE_FROM_SYSTEM only. Texts with inserts come back with their
// markers only under FORMAT_MESSAGE_IGNORE_INSERTS: arguments are never read.
DWORD WINAPI FormatMessageA(DWORD dwFlags, LPCVOID, DWORD dwMessageId, DWORD, LPSTR lpBuffer, DWORD nSize,
                            void *) {
  if (!(dwFlags & FORMAT_MESSAGE_FROM_SYSTEM) || !lpBuffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const char *text = model::FindSystemMessage(dwMessageId);
  if (!text) {
    SetLastError(ERROR_MR_MID_NOT_FOUND);
    return 0;
  }
  if (!(dwFlags & FORMAT_MESSAGE_IGNORE_INSERTS) && model::HasInserts(text)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t length = strlen(text);
  if (length + 1 > nSize) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  memcpy(lpBuffer, text, length + 1);
  return DWORD(length);
}
