// The console model: one process-wide console with Windows semantics, as a
// Windows console holds it: an input buffer, screen buffers and the active
// one, titles, history settings and the handle table. The Win32 operations of
// platform.h are implemented over it, one source per group (cells.cpp,
// info.cpp, handles.cpp, input.cpp, process.cpp, text.cpp beside this file).
//
// The model knows nothing of terminals or windows. A front end attaches
// through the hooks of platform/posix/frontend.h and reads the model to show
// it; input it decodes goes into the input queue with `QueueInput`.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/posix/frontend.h"

namespace model {

// Windows 10 default console colours, as COLORREF (0x00BBGGRR).
extern const COLORREF kDefaultPalette[16];

// A screen buffer's cells are kept as a ring of rows: buffer row y is stored
// at row (firstRow + y) mod size.Y of `storage`, so scrolling the whole buffer
// up by a line moves `firstRow` and blanks one row instead of moving every
// cell. A row's cells are contiguous; rows are not, so code that walks more
// than one row goes through `Row` or `At`.
struct ScreenBuffer {
  COORD size{};
  std::vector<CHAR_INFO> storage;  // size.X * size.Y, rows in ring order
  int firstRow = 0;                // where buffer row 0 is stored
  COORD cursor{};
  DWORD cursorSize = 25;
  bool cursorVisible = true;
  bool cursorDouble = false;  // a line read types over: the cursor shows larger
  std::string pendingText;    // UTF-8 a write left cut short, for the next write
  WORD attributes = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;
  SMALL_RECT window{};  // inclusive edges, always inside the buffer
  WORD popupAttributes = 0xF5;
  COLORREF palette[16]{};
  uint16_t paletteChanged = 0;  // bit n: entry n differs from the default
  DWORD outputMode = ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT;
  int handleCount = 0;  // open handles naming this buffer
  DWORD shareMode = FILE_SHARE_READ | FILE_SHARE_WRITE;

  // The first cell of row y (0 <= y < size.Y); the row's size.X cells follow.
  CHAR_INFO *Row(int y) { return &storage[RowStart(y)]; }
  const CHAR_INFO *Row(int y) const { return &storage[RowStart(y)]; }
  CHAR_INFO &At(int x, int y) { return Row(y)[x]; }
  const CHAR_INFO &At(int x, int y) const { return Row(y)[x]; }
  // How many rows from row y on are stored one after another.
  int RowsContiguousFrom(int y) const { return firstRow + y < size.Y ? size.Y - firstRow - y : size.Y - y; }
  // Scrolls the whole buffer up by one row; the bottom row becomes `blank`.
  void ScrollUp(CHAR_INFO blank);
  // Gives the buffer `size` (both dimensions positive), keeping the cells
  // that stay inside it; new cells are `blank`. False, with the buffer
  // unchanged, when the memory for the new cells cannot be had.
  bool Reshape(COORD newSize, CHAR_INFO blank);
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < size.X && y < size.Y; }

 private:
  size_t RowStart(int y) const {
    int stored = firstRow + y;
    if (stored >= size.Y) stored -= size.Y;
    return size_t(stored) * size_t(size.X);
  }
};

struct InputBuffer {
  std::deque<INPUT_RECORD> records;
  DWORD mode = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_MOUSE_INPUT |
               ENABLE_INSERT_MODE | ENABLE_QUICK_EDIT_MODE | ENABLE_EXTENDED_FLAGS | ENABLE_AUTO_POSITION;
  int handleCount = 0;
  std::string cooked;  // the part of a finished cooked line not yet read
  // Under UTF-8, the one-byte key records still to come of a character that
  // a record read split.
  std::deque<INPUT_RECORD> split;
};

// A line of console characters, as cells hold them.
using Line = std::vector<WCHAR>;

// The commands that line reads were given, oldest first, and where the
// recall keys stand in them.
struct History {
  std::vector<Line> lines;
  int shown = -1;     // the command last recalled or entered
  bool fresh = true;  // `shown` was just entered: Up recalls it itself
};

enum class ObjectKind { Input, Screen, File };

struct HandleEntry {
  ObjectKind kind = ObjectKind::File;
  DWORD access = 0;                // GENERIC_READ / GENERIC_WRITE
  ScreenBuffer *screen = nullptr;  // for ObjectKind::Screen
  int fd = -1;                     // for ObjectKind::File
};

struct Console {
  InputBuffer input;
  std::vector<std::unique_ptr<ScreenBuffer>> buffers;  // every live buffer
  ScreenBuffer *active = nullptr;
  std::string title;
  std::string originalTitle;
  bool titlesKnown = false;  // both titles are set from the command line on first use
  CONSOLE_HISTORY_INFO history{sizeof(CONSOLE_HISTORY_INFO), 50, 4, 0};
  History commands;
  COORD largestWindow{};  // largest window the display can show
  COORD fontSize{8, 16};  // cell size in pixels
  std::map<uintptr_t, HandleEntry> handles;
  uintptr_t nextHandle = 4;
  HANDLE stdIn = nullptr;
  HANDLE stdOut = nullptr;
  HANDLE stdErr = nullptr;
  const Frontend *frontend = nullptr;
  // Counts the operations that may have changed a screen buffer (every
  // lookup of one by handle, every text write), so a front end can tell an
  // unchanged screen without comparing its cells.
  uint64_t screenChanges = 1;
  bool created = false;  // set once ModelInit or ModelSetFileStdHandles ran
};

// The process-wide console.
Console &TheConsole();

// Creates the console with one screen buffer of `size` (its window the same
// size, the largest window `size` too) and console handles for standard input
// and output, replacing any earlier console. Used by the front ends at start
// and by unit tests for a fresh console.
void ModelInit(COORD size, const Frontend *frontend);

// Standard handles that are plain files: console operations on them fail
// (the state of a process without a console, for unit tests).
void ModelSetFileStdHandles();

// Brings the process console into being (the first GetStdHandle calls it):
// headless when CELLUA_HEADLESS asks for it, otherwise the terminal. Ends the
// process with status 1 on a bad configuration or when there is no terminal.
void StartConsole();

// Opens the debugger output's destination now, while standard error can
// still be read, and says so there when CELLUA_DEBUG names a file that
// cannot be opened.
void OpenDebugOutput();

// Handle table. Lookups set ERROR_INVALID_HANDLE for a null, unknown, closed
// or wrong-kind handle and ERROR_ACCESS_DENIED when `access` bits are missing.
HANDLE NewHandle(const HandleEntry &entry);
HandleEntry *LookupHandle(HANDLE h);
ScreenBuffer *LookupScreen(HANDLE h, DWORD access);
InputBuffer *LookupInput(HANDLE h, DWORD access);

// A new screen buffer, blank in its attributes, not active, with no handle.
ScreenBuffer *NewScreenBuffer(COORD size, SMALL_RECT window);
// Frees buffers that no handle names and that are not active.
void CollectScreenBuffers();

// Input queue: front ends append decoded records here. A record that finds
// no memory is dropped (false), as a full queue would drop it.
bool QueueInput(const INPUT_RECORD &record);

// Runs `step` and tells whether it ran out of memory: the C++ allocations of
// the model and the front ends fail by throwing, and no exception may leave
// a platform operation or reach the script, so each operation that allocates
// runs its allocating part through here and fails as Windows fails it.
template <class Step>
bool WithMemory(Step step) {
  try {
    step();
    return true;
  } catch (const std::bad_alloc &) {
    return false;
  } catch (const std::length_error &) {
    return false;
  }
}

// The failure of an operation short of memory: ERROR_NOT_ENOUGH_MEMORY, FALSE.
BOOL NoMemory();

// Writes bytes at the cursor in the buffer's current attributes, as
// WriteConsoleA does under the buffer's output mode (processed control
// characters, wrapping, scrolling at the bottom); the window then follows the
// cursor. Echo of line input uses it too.
void WriteText(ScreenBuffer &buffer, const char *text, size_t length);

// Moves every row of the buffer up by one; the new bottom row is blanks in
// the current attributes.
void ScrollBufferUp(ScreenBuffer &buffer);

// The cursor size a front end shows: doubled (or halved when over 50) while
// a line read types over.
inline DWORD ShownCursorSize(const ScreenBuffer &b) {
  if (!b.cursorDouble) return b.cursorSize;
  return b.cursorSize > 50 ? b.cursorSize / 2 : std::min<DWORD>(b.cursorSize * 2, 100);
}

// Waits until the input queue holds a record; fails with
// ERROR_OPERATION_ABORTED when no front end can ever deliver one.
bool WaitForRecord(InputBuffer &in);

// Reads one line as a Windows console's cooked read does: edited in place
// with the editing and history keys, echoed into the active buffer when the
// mode asks for it. `line` gets its bytes, with CR LF (or a lone CR without
// processed input).
BOOL ReadCookedLine(InputBuffer &in, std::string *line);

// The cell character a key record carries.
WCHAR KeyChar(const KEY_EVENT_RECORD &key);

// The bytes a read gives for a line of cell characters.
std::string EncodeLine(const Line &text);

// Adds an entered command to the history, under the history settings.
void RememberCommand(const Line &command);
// Drops the oldest commands beyond the history size.
void TrimHistory();

// ---- The code page (codepage.cpp) ----

constexpr UINT kCodePage437 = 437;
constexpr UINT kCodePageUtf8 = 65001;

// The console's input and output code page, for the whole run: 437 unless
// CELLUA_CODEPAGE (from --codepage) says 65001.
UINT CodePage();
void SetCodePage(UINT codePage);
// Sets the code page from CELLUA_CODEPAGE; ends the process with status 1
// on any other value than 437 and 65001.
void ChooseCodePage();

// What one cell holds of a character: its code unit and, for a wide
// character, COMMON_LVB_LEADING_BYTE or COMMON_LVB_TRAILING_BYTE.
struct CellChar {
  WCHAR ch;
  WORD half;
};

// The cells one character takes under UTF-8: one, or a leading and a
// trailing half (returns 1 or 2). A character beyond 16 bits that is one
// cell wide cannot be held and becomes U+FFFD; a wide one is held as a
// surrogate pair in its two halves.
int CellsOfCharacter(uint32_t cp, CellChar *out);

// Converts text in the code page to cell characters, appended to `cells`;
// returns the bytes used. Under UTF-8 an invalid byte becomes U+FFFD and a
// wide character two cells. With `pending`, a character cut short at the
// end waits there for the next call (as a stream of writes needs) instead
// of becoming U+FFFD.
size_t DecodeText(const char *text, size_t length, std::vector<CellChar> *cells,
                  std::string *pending = nullptr);

// One byte of the code page as a cell character (under UTF-8 a byte of 0x80
// or more alone is no character: U+FFFD), and a cell's character as one byte
// ('?' under UTF-8 for any but ASCII).
WCHAR CellFromByte(CHAR c);
CHAR ByteFromCell(const CHAR_INFO &cell);

// The code point of cell `i` of a run of `count` cells: a surrogate pair in a
// leading and trailing half gives the character beyond 16 bits.
uint32_t CellCharacter(const CHAR_INFO *cells, size_t count, size_t i);

// Converts cells to text in the code page, whole characters only, at most
// `capacity` bytes; a wide character's trailing half gives nothing. Returns
// the bytes written and sets `*taken` to the cells used.
size_t EncodeCells(const CHAR_INFO *cells, size_t count, char *out, size_t capacity, size_t *taken);

// Appends character `cp` (a cell character) in the code page.
void AppendCharacter(std::string &out, uint32_t cp);

// The monotonic clock behind the performance counter, in nanoseconds.
int64_t MonotonicNanoseconds();

// Marks that a screen buffer may have changed (see Console::screenChanges).
inline void NoteScreenChange() { TheConsole().screenChanges++; }

// Calls the front end's hooks when it has them.
void FrontendPoll();
void FrontendWaitInput(int ms);
void FrontendPresent(bool force);
// Called once at exit when a front end is attached.
void FrontendShutdown();
void FrontendReportKept();

}  // namespace model
