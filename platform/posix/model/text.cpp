// Text output: WriteConsoleA and the attribute it writes with.
#include <algorithm>
#include <cstring>

#include "platform/posix/model/info.h"
#include "platform/posix/model/model.h"

namespace model {

// Attribute bits a console accepts: colours, the DBCS markers, the grid
// lines, reverse video and underscore. 0x2000 has no meaning.
static constexpr WORD kValidAttributes = 0xDFFF;
static constexpr int kTabWidth = 8;

void ScrollBufferUp(ScreenBuffer &b) {
  CHAR_INFO blank{};
  blank.Char.AsciiChar = ' ';
  blank.Attributes = b.attributes;
  b.ScrollUp(blank);
}

static void NewLine(ScreenBuffer &b) {
  b.cursor.X = 0;
  if (b.cursor.Y + 1 < b.size.Y)
    b.cursor.Y++;
  else
    ScrollBufferUp(b);
}

// Moves the cursor past the column just written. Without wrapping it stays on
// the last column, so later characters overwrite that cell.
static void AdvanceCursor(ScreenBuffer &b) {
  if (b.cursor.X + 1 < b.size.X)
    b.cursor.X++;
  else if (b.outputMode & ENABLE_WRAP_AT_EOL_OUTPUT)
    NewLine(b);
}

static void PutCell(ScreenBuffer &b, char c) {
  CHAR_INFO &cell = b.At(b.cursor.X, b.cursor.Y);
  cell.Char.UnicodeChar = 0;
  cell.Char.AsciiChar = c;
  cell.Attributes = b.attributes;
  AdvanceCursor(b);
}

// A tab writes blanks up to the next multiple of 8, never past the row end;
// a tab that reaches the row end moves the cursor as the last character would.
static void PutTab(ScreenBuffer &b) {
  int stop = std::min<int>((b.cursor.X / kTabWidth + 1) * kTabWidth, b.size.X);
  for (int n = stop - b.cursor.X; n > 0; n--) PutCell(b, ' ');
}

static bool ProcessControl(ScreenBuffer &b, char c) {
  switch (c) {
    case '\b':
      if (b.cursor.X > 0) b.cursor.X--;
      return true;
    case '\t':
      PutTab(b);
      return true;
    case '\n':
      NewLine(b);
      return true;
    case '\r':
      b.cursor.X = 0;
      return true;
    case '\a':
      return true;
    default:
      return false;
  }
}

static void PutHalf(ScreenBuffer &b, CellChar c) {
  CHAR_INFO &cell = b.At(b.cursor.X, b.cursor.Y);
  cell.Char.UnicodeChar = c.ch;
  cell.Attributes = WORD(b.attributes | c.half);
  AdvanceCursor(b);
}

// Text in UTF-8: each character in its cells. A wide character that would
// start on a row's last column leaves a blank there and goes to the next
// row; without wrapping it has no room and only the blank is written.
static void WriteUtf8(ScreenBuffer &b, const char *text, size_t length, bool processed) {
  std::vector<CellChar> cells;
  DecodeText(text, length, &cells, &b.pendingText);
  for (size_t i = 0; i < cells.size(); i++) {
    CellChar c = cells[i];
    if (c.half == 0) {
      if (!(processed && c.ch < 0x80 && ProcessControl(b, char(c.ch)))) PutHalf(b, c);
      continue;
    }
    bool wraps = b.outputMode & ENABLE_WRAP_AT_EOL_OUTPUT;
    if (b.cursor.X + 1 >= b.size.X) {
      PutCell(b, ' ');
      if (!wraps) {
        i++;
        continue;
      }
    }
    PutHalf(b, c);
    if (i + 1 < cells.size()) PutHalf(b, cells[++i]);
  }
}

void WriteText(ScreenBuffer &b, const char *text, size_t length) {
  NoteScreenChange();
  if (length == 0 || b.size.X <= 0 || b.size.Y <= 0) return;
  b.cursor.X = SHORT(std::clamp<int>(b.cursor.X, 0, b.size.X - 1));
  b.cursor.Y = SHORT(std::clamp<int>(b.cursor.Y, 0, b.size.Y - 1));
  bool processed = b.outputMode & ENABLE_PROCESSED_OUTPUT;
  if (CodePage() == kCodePageUtf8) {
    WriteUtf8(b, text, length, processed);
  } else {
    for (size_t i = 0; i < length; i++) {
      if (processed && ProcessControl(b, text[i])) continue;
      PutCell(b, text[i]);
    }
  }
  // Output that moves the cursor out of view scrolls the window after it.
  ScrollWindowToCursor(b);
}

}  // namespace model

BOOL WINAPI WriteConsoleA(HANDLE hConsoleOutput, const void *lpBuffer, DWORD nNumberOfCharsToWrite,
                          LPDWORD lpNumberOfCharsWritten, LPVOID) {
  model::ScreenBuffer *b = model::LookupScreen(hConsoleOutput, GENERIC_WRITE);
  if (!b) return FALSE;
  if (!lpBuffer && nNumberOfCharsToWrite > 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Text in UTF-8 is decoded into cells before any is written, so a write
  // short of memory for them writes nothing.
  if (!model::WithMemory(
          [&] { model::WriteText(*b, static_cast<const char *>(lpBuffer), nNumberOfCharsToWrite); }))
    return model::NoMemory();
  if (lpNumberOfCharsWritten) *lpNumberOfCharsWritten = nNumberOfCharsToWrite;
  return TRUE;
}

BOOL WINAPI SetConsoleTextAttribute(HANDLE hConsoleOutput, WORD wAttributes) {
  model::ScreenBuffer *b = model::LookupScreen(hConsoleOutput, GENERIC_READ);
  if (!b) return FALSE;
  if (wAttributes & ~model::kValidAttributes) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  b->attributes = wAttributes;
  return TRUE;
}
