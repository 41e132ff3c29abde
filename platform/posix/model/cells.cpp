// Cell operations of the console model: rectangle copies between a caller's
// CHAR_INFO array and a screen buffer, runs of characters and attributes, and
// scrolling. Every range is clipped before a cell is touched, so no operation
// reads or writes outside the screen buffer or the caller's array.
//
// Under code page 437 cells hold its bytes: the single-byte run functions
// store a character with a zero high byte, and rectangle copies move whole
// cells as they are (the console library never sets a character word's high
// byte). Under 65001 cells hold UTF-16 and every copy converts (codepage.cpp).
#include <algorithm>
#include <cstring>

#include "platform/posix/model/model.h"
#include "platform/posix/unicode.h"

namespace {

using model::ScreenBuffer;

// An inclusive rectangle in int, so that clipping arithmetic cannot overflow
// the 16-bit members of SMALL_RECT.
struct Span {
  int left, top, right, bottom;
  bool Empty() const { return right < left || bottom < top; }
};

Span Intersect(Span a, Span b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

Span SpanOf(const SMALL_RECT &r) { return {r.Left, r.Top, r.Right, r.Bottom}; }
Span BufferSpan(const ScreenBuffer &b) { return {0, 0, b.size.X - 1, b.size.Y - 1}; }

// The screen-buffer cells that a rectangle copy touches: the region, limited
// to the screen buffer and to the part of the caller's array that lies from
// `coord` on. The region's top-left cell corresponds to array cell `coord`.
// An empty result has no rows, so a row loop over it does nothing.
Span CopySpan(const ScreenBuffer &screen, COORD arraySize, COORD coord, const SMALL_RECT &region) {
  if (arraySize.X <= 0 || arraySize.Y <= 0) return {0, 0, -1, -1};
  int arrayLeft = region.Left - coord.X;
  int arrayTop = region.Top - coord.Y;
  Span array{arrayLeft, arrayTop, arrayLeft + arraySize.X - 1, arrayTop + arraySize.Y - 1};
  Span done = Intersect(Intersect(SpanOf(region), BufferSpan(screen)), array);
  return done.Empty() ? Span{0, 0, -1, -1} : done;
}

size_t RowBytes(Span s) { return size_t(s.right - s.left + 1) * sizeof(CHAR_INFO); }

// What the region says after a copy: the rectangle done, or, when nothing was
// copied, the requested top-left with Right and Bottom one less than it.
void ReportCopy(SMALL_RECT *region, Span done) {
  if (done.Empty()) {
    region->Right = SHORT(region->Left - 1);
    region->Bottom = SHORT(region->Top - 1);
    return;
  }
  *region = {SHORT(done.left), SHORT(done.top), SHORT(done.right), SHORT(done.bottom)};
}

// The array index of screen cell (x, y) for a copy set up by CopySpan.
size_t ArrayIndex(COORD arraySize, COORD coord, const SMALL_RECT &region, int x, int y) {
  size_t ax = size_t(coord.X + (x - region.Left));
  size_t ay = size_t(coord.Y + (y - region.Top));
  return ay * size_t(arraySize.X) + ax;
}

// A run from `start`: the `count` cells of the `length` asked for that lie
// before the buffer's end, in reading order. Rows are stored as a ring, so
// the run is at most two stretches of storage: `first` cells from `head`,
// then the rest from the start of the storage. A start outside the buffer
// gives an empty run.
struct Run {
  CHAR_INFO *head = nullptr;
  DWORD first = 0;
  CHAR_INFO *wrapped = nullptr;
  DWORD count = 0;
};

// Calls visit(cell, i) for the run's cells in order, one loop per stretch.
template <class Visit>
void EachCell(const Run &run, Visit visit) {
  for (DWORD i = 0; i < run.first; ++i) visit(run.head[i], i);
  for (DWORD i = run.first; i < run.count; ++i) visit(run.wrapped[i - run.first], i);
}

Run RunFrom(ScreenBuffer &screen, COORD start, DWORD length) {
  if (!screen.Contains(start.X, start.Y)) return {};
  const size_t width = size_t(screen.size.X);
  const size_t total = screen.storage.size();
  const size_t logical = size_t(start.Y) * width + size_t(start.X);
  const DWORD count = DWORD(std::min<size_t>(length, total - logical));
  CHAR_INFO *head = &screen.At(start.X, start.Y);
  const size_t stored = size_t(head - screen.storage.data());
  const DWORD first = DWORD(std::min<size_t>(count, total - stored));
  return {head, first, screen.storage.data(), count};
}

// The run from `start` in the screen buffer behind `h`; false, with the last
// error set, when `h` is no screen buffer open for `access`.
bool OpenRun(HANDLE h, DWORD access, COORD start, DWORD length, Run *run) {
  ScreenBuffer *screen = model::LookupScreen(h, access);
  if (!screen) return false;
  *run = RunFrom(*screen, start, length);
  return true;
}

// Under UTF-8 the cells a rectangle copy moves hold one byte each on the
// caller's side: what a cell holds becomes its byte, and back.
void ToBytes(CHAR_INFO *row, Span s) {
  for (int x = s.left; x <= s.right; ++x, ++row) {
    CHAR c = model::ByteFromCell(*row);
    row->Char.UnicodeChar = 0;
    row->Char.AsciiChar = c;
  }
}

void FromBytes(CHAR_INFO *row, Span s) {
  for (int x = s.left; x <= s.right; ++x, ++row)
    row->Char.UnicodeChar = model::CellFromByte(row->Char.AsciiChar);
}

constexpr WORD kHalves = COMMON_LVB_LEADING_BYTE | COMMON_LVB_TRAILING_BYTE;

// Writes UTF-8 text into a run of cells, a character at a time while its
// cells fit; a wide character's halves carry their markers in the
// attributes. Returns the bytes of the characters written.
DWORD WriteCharacters(Run run, const char *text, DWORD length) {
  DWORD used = 0, done = 0;
  while (used < length) {
    size_t n;
    model::CellChar halves[2];
    int cells = model::CellsOfCharacter(unicode::Decode(text + used, length - used, &n), halves);
    if (done + DWORD(cells) > run.count) break;
    for (int k = 0; k < cells; k++) {
      CHAR_INFO &cell = done < run.first ? run.head[done] : run.wrapped[done - run.first];
      done++;
      cell.Char.UnicodeChar = halves[k].ch;
      cell.Attributes = WORD((cell.Attributes & ~kHalves) | halves[k].half);
    }
    used += DWORD(n);
  }
  return used;
}

BOOL InvalidParameter() {
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

void Report(LPDWORD done, DWORD count) {
  if (done) *done = count;
}

// Copies the cells of `source` (already inside the buffer) by (dx, dy), only
// to cells inside `allowed`. Rows are walked away from the direction of the
// move and each row moves with memmove, so overlapping moves read every cell
// before it is overwritten.
void MoveCells(ScreenBuffer &screen, Span source, int dx, int dy, Span allowed) {
  Span target =
      Intersect({source.left + dx, source.top + dy, source.right + dx, source.bottom + dy}, allowed);
  if (target.Empty()) return;
  int width = target.right - target.left + 1;
  bool upward = dy > 0;
  for (int i = 0; i <= target.bottom - target.top; ++i) {
    int ty = upward ? target.bottom - i : target.top + i;
    CHAR_INFO *to = &screen.At(target.left, ty);
    const CHAR_INFO *from = &screen.At(target.left - dx, ty - dy);
    std::memmove(to, from, size_t(width) * sizeof(CHAR_INFO));
  }
}

// Fills the cells of `area` that lie outside `covered`.
void FillUncovered(ScreenBuffer &screen, Span area, Span covered, CHAR_INFO fill) {
  for (int y = area.top; y <= area.bottom; ++y) {
    for (int x = area.left; x <= area.right; ++x) {
      bool inside = x >= covered.left && x <= covered.right && y >= covered.top && y <= covered.bottom;
      if (!inside) screen.At(x, y) = fill;
    }
  }
}

}  // namespace

BOOL WINAPI ReadConsoleOutputA(HANDLE hConsoleOutput, CHAR_INFO *lpBuffer, COORD dwBufferSize,
                               COORD dwBufferCoord, SMALL_RECT *lpReadRegion) {
  ScreenBuffer *screen = model::LookupScreen(hConsoleOutput, GENERIC_READ);
  if (!screen) return FALSE;
  if (!lpBuffer || !lpReadRegion) return InvalidParameter();
  const SMALL_RECT region = *lpReadRegion;
  Span done = CopySpan(*screen, dwBufferSize, dwBufferCoord, region);
  for (int y = done.top; y <= done.bottom; ++y) {
    CHAR_INFO *to = lpBuffer + ArrayIndex(dwBufferSize, dwBufferCoord, region, done.left, y);
    std::memcpy(to, &screen->At(done.left, y), RowBytes(done));
    if (model::CodePage() == model::kCodePageUtf8) ToBytes(to, done);
  }
  ReportCopy(lpReadRegion, done);
  return TRUE;
}

BOOL WINAPI WriteConsoleOutputA(HANDLE hConsoleOutput, const CHAR_INFO *lpBuffer, COORD dwBufferSize,
                                COORD dwBufferCoord, SMALL_RECT *lpWriteRegion) {
  ScreenBuffer *screen = model::LookupScreen(hConsoleOutput, GENERIC_WRITE);
  if (!screen) return FALSE;
  if (!lpBuffer || !lpWriteRegion) return InvalidParameter();
  const SMALL_RECT region = *lpWriteRegion;
  Span done = CopySpan(*screen, dwBufferSize, dwBufferCoord, region);
  for (int y = done.top; y <= done.bottom; ++y) {
    const CHAR_INFO *from = lpBuffer + ArrayIndex(dwBufferSize, dwBufferCoord, region, done.left, y);
    std::memcpy(&screen->At(done.left, y), from, RowBytes(done));
    if (model::CodePage() == model::kCodePageUtf8) FromBytes(&screen->At(done.left, y), done);
  }
  ReportCopy(lpWriteRegion, done);
  return TRUE;
}

BOOL WINAPI ReadConsoleOutputCharacterA(HANDLE hConsoleOutput, LPSTR lpCharacter, DWORD nLength,
                                        COORD dwReadCoord, LPDWORD lpNumberOfCharsRead) {
  Run run;
  if (!OpenRun(hConsoleOutput, GENERIC_READ, dwReadCoord, nLength, &run)) return FALSE;
  if (model::CodePage() != model::kCodePageUtf8) {
    EachCell(run, [=](CHAR_INFO &cell, DWORD i) { lpCharacter[i] = cell.Char.AsciiChar; });
    Report(lpNumberOfCharsRead, run.count);
    return TRUE;
  }
  std::vector<CHAR_INFO> cells;
  if (!model::WithMemory([&] { cells.reserve(run.count); })) return model::NoMemory();
  EachCell(run, [&](CHAR_INFO &cell, DWORD) { cells.push_back(cell); });
  size_t taken;
  Report(lpNumberOfCharsRead,
         DWORD(model::EncodeCells(cells.data(), cells.size(), lpCharacter, nLength, &taken)));
  return TRUE;
}

BOOL WINAPI ReadConsoleOutputAttribute(HANDLE hConsoleOutput, WORD *lpAttribute, DWORD nLength,
                                       COORD dwReadCoord, LPDWORD lpNumberOfAttrsRead) {
  Run run;
  if (!OpenRun(hConsoleOutput, GENERIC_READ, dwReadCoord, nLength, &run)) return FALSE;
  EachCell(run, [=](CHAR_INFO &cell, DWORD i) { lpAttribute[i] = cell.Attributes; });
  Report(lpNumberOfAttrsRead, run.count);
  return TRUE;
}

BOOL WINAPI WriteConsoleOutputCharacterA(HANDLE hConsoleOutput, LPCSTR lpCharacter, DWORD nLength,
                                         COORD dwWriteCoord, LPDWORD lpNumberOfCharsWritten) {
  Run run;
  if (!OpenRun(hConsoleOutput, GENERIC_WRITE, dwWriteCoord, nLength, &run)) return FALSE;
  if (model::CodePage() != model::kCodePageUtf8) {
    EachCell(run,
             [&](CHAR_INFO &cell, DWORD i) { cell.Char.UnicodeChar = WCHAR((unsigned char)lpCharacter[i]); });
    Report(lpNumberOfCharsWritten, run.count);
    return TRUE;
  }
  Report(lpNumberOfCharsWritten, WriteCharacters(run, lpCharacter, nLength));
  return TRUE;
}

BOOL WINAPI WriteConsoleOutputAttribute(HANDLE hConsoleOutput, const WORD *lpAttribute, DWORD nLength,
                                        COORD dwWriteCoord, LPDWORD lpNumberOfAttrsWritten) {
  Run run;
  if (!OpenRun(hConsoleOutput, GENERIC_WRITE, dwWriteCoord, nLength, &run)) return FALSE;
  EachCell(run, [=](CHAR_INFO &cell, DWORD i) { cell.Attributes = lpAttribute[i]; });
  Report(lpNumberOfAttrsWritten, run.count);
  return TRUE;
}

BOOL WINAPI FillConsoleOutputCharacterA(HANDLE hConsoleOutput, CHAR cCharacter, DWORD nLength,
                                        COORD dwWriteCoord, LPDWORD lpNumberOfCharsWritten) {
  Run run;
  if (!OpenRun(hConsoleOutput, GENERIC_WRITE, dwWriteCoord, nLength, &run)) return FALSE;
  WCHAR c = model::CellFromByte(cCharacter);
  EachCell(run, [=](CHAR_INFO &cell, DWORD) { cell.Char.UnicodeChar = c; });
  Report(lpNumberOfCharsWritten, run.count);
  return TRUE;
}

BOOL WINAPI FillConsoleOutputAttribute(HANDLE hConsoleOutput, WORD wAttribute, DWORD nLength,
                                       COORD dwWriteCoord, LPDWORD lpNumberOfAttrsWritten) {
  Run run;
  if (!OpenRun(hConsoleOutput, GENERIC_WRITE, dwWriteCoord, nLength, &run)) return FALSE;
  EachCell(run, [=](CHAR_INFO &cell, DWORD) { cell.Attributes = wAttribute; });
  Report(lpNumberOfAttrsWritten, run.count);
  return TRUE;
}

// The scroll rectangle is clipped to the buffer; each remaining cell moves by
// the offset from the scroll rectangle's own top-left to the destination, so
// clipping the source never shifts where its cells land. The clip rectangle
// (the whole buffer when there is none) bounds every cell that changes.
BOOL WINAPI ScrollConsoleScreenBufferA(HANDLE hConsoleOutput, const SMALL_RECT *lpScrollRectangle,
                                       const SMALL_RECT *lpClipRectangle, COORD dwDestinationOrigin,
                                       const CHAR_INFO *lpFill) {
  ScreenBuffer *screen = model::LookupScreen(hConsoleOutput, GENERIC_WRITE);
  if (!screen) return FALSE;
  if (!lpScrollRectangle || !lpFill) return InvalidParameter();
  Span whole = BufferSpan(*screen);
  Span source = Intersect(SpanOf(*lpScrollRectangle), whole);
  if (source.Empty()) return TRUE;
  Span allowed = lpClipRectangle ? Intersect(SpanOf(*lpClipRectangle), whole) : whole;
  int dx = dwDestinationOrigin.X - lpScrollRectangle->Left;
  int dy = dwDestinationOrigin.Y - lpScrollRectangle->Top;
  MoveCells(*screen, source, dx, dy, allowed);
  Span target{source.left + dx, source.top + dy, source.right + dx, source.bottom + dy};
  FillUncovered(*screen, Intersect(source, allowed), target, *lpFill);
  return TRUE;
}
