// Screen-buffer information, buffer size, window, cursor, font, history and
// selection: the Win32 operations over the console model, with the checks
// and failures that Windows documents for them.
#include "platform/posix/model/info.h"

#include <algorithm>

namespace model {

static BOOL Fail(DWORD code) {
  SetLastError(code);
  return FALSE;
}

static int WindowWidth(const SMALL_RECT &w) { return w.Right - w.Left + 1; }
static int WindowHeight(const SMALL_RECT &w) { return w.Bottom - w.Top + 1; }

bool BufferSizeAllowed(COORD size) {
  if (size.X < 1 || size.Y < 1) return Fail(ERROR_INVALID_PARAMETER);
  if (size_t(size.X) * size_t(size.Y) > kMaxBufferCells) return Fail(ERROR_NOT_ENOUGH_MEMORY);
  return true;
}

COORD MaximumWindowSize(const ScreenBuffer &buffer) {
  const COORD &largest = TheConsole().largestWindow;
  return {std::min(buffer.size.X, largest.X), std::min(buffer.size.Y, largest.Y)};
}

// Places a window of `width` x `height` (each at least 1, at most the
// buffer's) with its corner as near to (left, top) as the buffer allows.
static SMALL_RECT PlaceWindow(const ScreenBuffer &buffer, int left, int top, int width, int height) {
  width = std::clamp(width, 1, int(buffer.size.X));
  height = std::clamp(height, 1, int(buffer.size.Y));
  left = std::clamp(left, 0, buffer.size.X - width);
  top = std::clamp(top, 0, buffer.size.Y - height);
  return {SHORT(left), SHORT(top), SHORT(left + width - 1), SHORT(top + height - 1)};
}

bool ResizeScreenBuffer(ScreenBuffer &buffer, COORD size) {
  CHAR_INFO blank{};
  blank.Char.AsciiChar = ' ';
  blank.Attributes = buffer.attributes;
  if (!buffer.Reshape(size, blank)) return false;
  buffer.cursor.X = SHORT(std::min<int>(buffer.cursor.X, size.X - 1));
  buffer.cursor.Y = SHORT(std::min<int>(buffer.cursor.Y, size.Y - 1));
  const SMALL_RECT &w = buffer.window;
  buffer.window = PlaceWindow(buffer, w.Left, w.Top, WindowWidth(w), WindowHeight(w));
  return true;
}

void ScrollWindowToCursor(ScreenBuffer &buffer) {
  SMALL_RECT &w = buffer.window;
  int dx = 0, dy = 0;
  if (buffer.cursor.X < w.Left) dx = buffer.cursor.X - w.Left;
  if (buffer.cursor.X > w.Right) dx = buffer.cursor.X - w.Right;
  if (buffer.cursor.Y < w.Top) dy = buffer.cursor.Y - w.Top;
  if (buffer.cursor.Y > w.Bottom) dy = buffer.cursor.Y - w.Bottom;
  w = {SHORT(w.Left + dx), SHORT(w.Top + dy), SHORT(w.Right + dx), SHORT(w.Bottom + dy)};
}

void SetPalette(ScreenBuffer &buffer, const COLORREF colors[16]) {
  buffer.paletteChanged = 0;
  for (int i = 0; i < 16; i++) {
    buffer.palette[i] = colors[i];
    if (colors[i] != kDefaultPalette[i]) buffer.paletteChanged |= uint16_t(1u << i);
  }
}

// The console-wide settings exist only while the process has a console.
static bool HasConsole() {
  if (TheConsole().active) return true;
  return Fail(ERROR_ACCESS_DENIED);
}

}  // namespace model

using namespace model;

BOOL WINAPI GetConsoleScreenBufferInfo(HANDLE h, CONSOLE_SCREEN_BUFFER_INFO *info) {
  ScreenBuffer *b = LookupScreen(h, GENERIC_READ);
  if (!b) return FALSE;
  if (!info) return Fail(ERROR_INVALID_PARAMETER);
  info->dwSize = b->size;
  info->dwCursorPosition = b->cursor;
  info->wAttributes = b->attributes;
  info->srWindow = b->window;
  info->dwMaximumWindowSize = MaximumWindowSize(*b);
  return TRUE;
}

BOOL WINAPI GetConsoleScreenBufferInfoEx(HANDLE h, CONSOLE_SCREEN_BUFFER_INFOEX *info) {
  ScreenBuffer *b = LookupScreen(h, GENERIC_READ);
  if (!b) return FALSE;
  if (!info || info->cbSize != sizeof *info) return Fail(ERROR_INVALID_PARAMETER);
  info->dwSize = b->size;
  info->dwCursorPosition = b->cursor;
  info->wAttributes = b->attributes;
  info->srWindow = b->window;
  info->dwMaximumWindowSize = MaximumWindowSize(*b);
  info->wPopupAttributes = b->popupAttributes;
  info->bFullscreenSupported = FALSE;
  std::copy(std::begin(b->palette), std::end(b->palette), info->ColorTable);
  return TRUE;
}

// The window's Right and Bottom are taken as one past its last cell, as
// Windows takes them here (unlike everywhere else), so writing back what
// the get gave shrinks the window by one cell each way.
BOOL WINAPI SetConsoleScreenBufferInfoEx(HANDLE h, CONSOLE_SCREEN_BUFFER_INFOEX *info) {
  ScreenBuffer *b = LookupScreen(h, GENERIC_WRITE);
  if (!b) return FALSE;
  if (!info || info->cbSize != sizeof *info) return Fail(ERROR_INVALID_PARAMETER);
  if (!BufferSizeAllowed(info->dwSize)) return FALSE;
  if ((info->dwSize.X != b->size.X || info->dwSize.Y != b->size.Y) && !ResizeScreenBuffer(*b, info->dwSize))
    return Fail(ERROR_NOT_ENOUGH_MEMORY);
  b->cursor.X = SHORT(std::clamp<int>(info->dwCursorPosition.X, 0, b->size.X - 1));
  b->cursor.Y = SHORT(std::clamp<int>(info->dwCursorPosition.Y, 0, b->size.Y - 1));
  b->attributes = info->wAttributes;
  b->popupAttributes = info->wPopupAttributes;
  const SMALL_RECT &w = info->srWindow;
  COORD most = MaximumWindowSize(*b);
  b->window = PlaceWindow(*b, w.Left, w.Top, std::min<int>(w.Right - w.Left, most.X),
                          std::min<int>(w.Bottom - w.Top, most.Y));
  SetPalette(*b, info->ColorTable);
  return TRUE;
}

BOOL WINAPI SetConsoleScreenBufferSize(HANDLE h, COORD size) {
  ScreenBuffer *b = LookupScreen(h, GENERIC_READ);
  if (!b) return FALSE;
  if (size.X < WindowWidth(b->window) || size.Y < WindowHeight(b->window)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  if (!BufferSizeAllowed(size)) return FALSE;
  if (!ResizeScreenBuffer(*b, size)) return Fail(ERROR_NOT_ENOUGH_MEMORY);
  return TRUE;
}

COORD WINAPI GetLargestConsoleWindowSize(HANDLE h) {
  if (!LookupScreen(h, 0)) return {0, 0};
  return TheConsole().largestWindow;
}

BOOL WINAPI GetConsoleCursorInfo(HANDLE h, CONSOLE_CURSOR_INFO *info) {
  ScreenBuffer *b = LookupScreen(h, GENERIC_READ);
  if (!b) return FALSE;
  if (!info) return Fail(ERROR_INVALID_PARAMETER);
  info->dwSize = b->cursorSize;
  info->bVisible = b->cursorVisible ? TRUE : FALSE;
  return TRUE;
}

BOOL WINAPI SetConsoleCursorInfo(HANDLE h, const CONSOLE_CURSOR_INFO *info) {
  ScreenBuffer *b = LookupScreen(h, GENERIC_READ);
  if (!b) return FALSE;
  if (!info || info->dwSize < 1 || info->dwSize > 100) return Fail(ERROR_INVALID_PARAMETER);
  b->cursorSize = info->dwSize;
  b->cursorVisible = info->bVisible != FALSE;
  return TRUE;
}

BOOL WINAPI SetConsoleCursorPosition(HANDLE h, COORD position) {
  ScreenBuffer *b = LookupScreen(h, GENERIC_READ);
  if (!b) return FALSE;
  if (!b->Contains(position.X, position.Y)) return Fail(ERROR_INVALID_PARAMETER);
  b->cursor = position;
  ScrollWindowToCursor(*b);
  return TRUE;
}

// A relative request moves each edge by the given amount. The result must
// lie inside the buffer, have Right above Left and Bottom above Top, and be
// no larger than the largest window.
BOOL WINAPI SetConsoleWindowInfo(HANDLE h, BOOL absolute, const SMALL_RECT *rect) {
  ScreenBuffer *b = LookupScreen(h, GENERIC_READ);
  if (!b) return FALSE;
  if (!rect) return Fail(ERROR_INVALID_PARAMETER);
  int left = rect->Left, top = rect->Top, right = rect->Right, bottom = rect->Bottom;
  if (!absolute) {
    left += b->window.Left;
    top += b->window.Top;
    right += b->window.Right;
    bottom += b->window.Bottom;
  }
  const COORD &largest = TheConsole().largestWindow;
  if (left < 0 || top < 0 || right >= b->size.X || bottom >= b->size.Y || right <= left || bottom <= top ||
      right - left + 1 > largest.X || bottom - top + 1 > largest.Y) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  b->window = {SHORT(left), SHORT(top), SHORT(right), SHORT(bottom)};
  return TRUE;
}

BOOL WINAPI GetCurrentConsoleFont(HANDLE h, BOOL maximumWindow, CONSOLE_FONT_INFO *info) {
  (void)maximumWindow;  // one font serves every window size
  if (!LookupScreen(h, GENERIC_READ)) return FALSE;
  if (!info) return Fail(ERROR_INVALID_PARAMETER);
  info->nFont = 0;
  info->dwFontSize = TheConsole().fontSize;
  return TRUE;
}

BOOL WINAPI GetConsoleHistoryInfo(CONSOLE_HISTORY_INFO *info) {
  if (!HasConsole()) return FALSE;
  if (!info || info->cbSize != sizeof *info) return Fail(ERROR_INVALID_PARAMETER);
  *info = TheConsole().history;
  return TRUE;
}

BOOL WINAPI SetConsoleHistoryInfo(CONSOLE_HISTORY_INFO *info) {
  if (!HasConsole()) return FALSE;
  if (!info || info->cbSize != sizeof *info) return Fail(ERROR_INVALID_PARAMETER);
  TheConsole().history = *info;
  TrimHistory();
  return TRUE;
}

BOOL WINAPI GetConsoleSelectionInfo(CONSOLE_SELECTION_INFO *info) {
  if (!HasConsole()) return FALSE;
  if (!info) return Fail(ERROR_INVALID_PARAMETER);
  *info = CONSOLE_SELECTION_INFO{CONSOLE_NO_SELECTION, {0, 0}, {0, 0, 0, 0}};
  return TRUE;
}
