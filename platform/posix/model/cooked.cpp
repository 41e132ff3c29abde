// The cooked line read: a line edited in place on the active screen buffer
// with the editing and history keys of a Windows console, and the command
// history it keeps.
#include <signal.h>

#include <algorithm>
#include <cstring>

#include "platform/posix/cp437.h"
#include "platform/posix/model/info.h"
#include "platform/posix/model/model.h"
#include "platform/posix/unicode.h"

namespace model {

// A cooked line holds at most this many characters before its CR LF.
static constexpr size_t kMaxLine = 65534;
static constexpr WCHAR kCtrlC = 0x03;
static constexpr WCHAR kCtrlZ = 0x1A;
static constexpr int kTabStop = 8;
static constexpr DWORD kCtrl = LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED;
static constexpr DWORD kAlt = LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED;

// ---- History ----

void RememberCommand(const Line &command) {
  History &h = TheConsole().commands;
  UINT keep = TheConsole().history.HistoryBufferSize;
  if (command.empty() || keep == 0) return;
  if (TheConsole().history.dwFlags & HISTORY_NO_DUP_FLAG)
    h.lines.erase(std::remove(h.lines.begin(), h.lines.end(), command), h.lines.end());
  if (h.lines.empty() || h.lines.back() != command) h.lines.push_back(command);
  if (h.lines.size() > keep) h.lines.erase(h.lines.begin(), h.lines.end() - ptrdiff_t(keep));
  h.shown = int(h.lines.size()) - 1;
  h.fresh = true;
}

void TrimHistory() {
  History &h = TheConsole().commands;
  size_t keep = TheConsole().history.HistoryBufferSize;
  if (h.lines.size() > keep) h.lines.erase(h.lines.begin(), h.lines.end() - ptrdiff_t(keep));
  h.shown = std::min(h.shown, int(h.lines.size()) - 1);
}

// ---- Waiting for keys ----

// Waits until the input queue holds a record. Fails when no front end can
// ever deliver one.
bool WaitForRecord(InputBuffer &in) {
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

// The character a key record carries, as a cell holds it.
WCHAR KeyChar(const KEY_EVENT_RECORD &k) {
  return CodePage() == kCodePageUtf8 ? k.uChar.UnicodeChar : WCHAR((unsigned char)k.uChar.AsciiChar);
}

// Takes one key press from the queue: a repeated key stays queued with one
// repeat fewer, so the presses after the one that ends a line are left for
// the next read. Every other record a line read meets is lost.
static bool NextKeyPress(InputBuffer &in, KEY_EVENT_RECORD *key) {
  for (;;) {
    if (!WaitForRecord(in)) return false;
    INPUT_RECORD &r = in.records.front();
    if (r.EventType != KEY_EVENT || !r.Event.KeyEvent.bKeyDown) {
      in.records.pop_front();
      continue;
    }
    *key = r.Event.KeyEvent;
    if (key->wRepeatCount > 1)
      r.Event.KeyEvent.wRepeatCount--;
    else
      in.records.pop_front();
    return true;
  }
}

// Ctrl+C under processed input is the console's signal to the process, whose
// default effect is to end it. The read it interrupts fails.
static bool InterruptRead() {
  raise(SIGINT);
  SetLastError(ERROR_OPERATION_ABORTED);
  return false;
}

// ---- The line on the screen ----

// How many cells character `c` takes when it starts at column `x` of a row
// `width` wide: a tab reaches the next stop (never past the row end), other
// control characters show as a caret and a letter, and a wide character
// that would start on the last column leaves it blank and goes on the next
// row.
static int CellsOf(WCHAR c, int x, int width) {
  if (c == '\t') return std::min((x / kTabStop + 1) * kTabStop, width) - x;
  if (c < 0x20) return 2;
  if (CodePage() == kCodePageUtf8 && unicode::CellWidth(c) == 2) return x + 1 >= width ? 3 : 2;
  return 1;
}

// The cells a character shows as, `cells` of them.
static void GlyphsOf(WCHAR c, int cells, CellChar *out) {
  if (c == '\t') {
    std::fill(out, out + cells, CellChar{' ', 0});
  } else if (c < 0x20) {
    out[0] = {'^', 0};
    out[1] = {WCHAR(c + 0x40), 0};
  } else if (cells == 1) {
    out[0] = {c, 0};
  } else {
    if (cells == 3) *out++ = {' ', 0};
    CellsOfCharacter(c, out);
  }
}

struct Editor {
  InputBuffer &in;
  bool processed, echo, insert;
  Line text;
  size_t pos = 0;
  // Where the line starts: the row may go above the buffer as it scrolls.
  int originX = 0, originY = 0;
  int width = 80;
  // offsets[i]: cells from the origin to character i; one more entry for the
  // end of the line. Valid for the first `laidOut` + 1 entries.
  std::vector<long> offsets{0};
  size_t laidOut = 0;
  long drawnEnd = 0;  // cells the line covered when last drawn

  explicit Editor(InputBuffer &input) : in(input) {
    processed = in.mode & ENABLE_PROCESSED_INPUT;
    echo = in.mode & ENABLE_ECHO_INPUT;
    insert = in.mode & ENABLE_INSERT_MODE;
    ScreenBuffer *b = Screen();
    if (!b) return;
    width = b->size.X;
    originX = std::clamp<int>(b->cursor.X, 0, width - 1);
    originY = std::clamp<int>(b->cursor.Y, 0, b->size.Y - 1);
  }

  ScreenBuffer *Screen() const {
    ScreenBuffer *b = echo ? TheConsole().active : nullptr;
    return b && b->size.X > 0 && b->size.Y > 0 ? b : nullptr;
  }

  void LayOut(size_t upTo) {
    offsets.resize(text.size() + 1);
    for (; laidOut < upTo; laidOut++) {
      long x = (originX + offsets[laidOut]) % width;
      offsets[laidOut + 1] = offsets[laidOut] + CellsOf(text[laidOut], int(x), width);
    }
  }

  // Scrolls the buffer up until the cell `offset` cells from the origin is
  // on it.
  void ScrollToShow(ScreenBuffer &b, long offset) {
    long row = originY + (originX + offset) / width;
    for (; row >= b.size.Y; row--) {
      ScrollBufferUp(b);
      originY--;
    }
  }

  void PutCell(ScreenBuffer &b, long offset, CellChar c) {
    long linear = long(originY) * width + originX + offset;
    if (linear < 0) return;  // scrolled off the top
    CHAR_INFO &cell = b.At(int(linear % width), int(linear / width));
    cell.Char.UnicodeChar = c.ch;
    cell.Attributes = WORD(b.attributes | c.half);
  }

  void PlaceCursor(ScreenBuffer &b) {
    long linear = long(originY) * width + originX + offsets[pos];
    linear = std::max(linear, 0L);
    b.cursor = {SHORT(linear % width), SHORT(linear / width)};
    ScrollWindowToCursor(b);
  }

  // Redraws the line from character `from` on and moves the cursor to `pos`.
  void Redraw(size_t from) {
    laidOut = std::min(laidOut, from);
    LayOut(text.size());
    ScreenBuffer *b = Screen();
    if (!b) return;
    if (b->size.X != width) {  // the buffer was resized under the read
      width = b->size.X;
      originX = std::min(originX, width - 1);
      laidOut = 0;
      from = 0;
      LayOut(text.size());
    }
    NoteScreenChange();
    long end = offsets[text.size()];
    ScrollToShow(*b, std::max(end, drawnEnd));
    CellChar glyphs[kTabStop];
    for (size_t i = from; i < text.size(); i++) {
      int cells = int(offsets[i + 1] - offsets[i]);
      GlyphsOf(text[i], cells, glyphs);
      for (int k = 0; k < cells; k++) PutCell(*b, offsets[i] + k, glyphs[k]);
    }
    for (long k = end; k < drawnEnd; k++) PutCell(*b, k, {' ', 0});
    drawnEnd = end;
    PlaceCursor(*b);
  }

  void MoveTo(size_t to) {
    pos = std::min(to, text.size());
    ScreenBuffer *b = Screen();
    if (b) PlaceCursor(*b);
  }

  void Replace(size_t from, size_t count, const Line &with, size_t newPos) {
    if (text.size() - count + with.size() > kMaxLine) return;
    text.erase(text.begin() + ptrdiff_t(from), text.begin() + ptrdiff_t(from + count));
    text.insert(text.begin() + ptrdiff_t(from), with.begin(), with.end());
    pos = newPos;
    Redraw(from);
  }

  void SetLine(const Line &line, size_t newPos) { Replace(0, text.size(), line, newPos); }

  void Type(WCHAR c) {
    bool over = !insert && pos < text.size();
    Replace(pos, over ? 1 : 0, Line{c}, pos + 1);
  }

  void Backspace() {
    if (pos > 0) Replace(pos - 1, 1, {}, pos - 1);
  }

  void Delete() {
    if (pos < text.size()) Replace(pos, 1, {}, pos);
  }

  // Words are runs of non-blanks; Ctrl+Left goes to the start of the word at
  // or before the cursor, Ctrl+Right to the start of the next one.
  size_t WordLeft() const {
    size_t i = pos;
    while (i > 0 && text[i - 1] == ' ') i--;
    while (i > 0 && text[i - 1] != ' ') i--;
    return i;
  }
  size_t WordRight() const {
    size_t i = pos;
    while (i < text.size() && text[i] != ' ') i++;
    while (i < text.size() && text[i] == ' ') i++;
    return i;
  }

  void ToggleInsert() {
    insert = !insert;
    ShowInsertState();
  }

  // The cursor grows while the typing mode differs from the one the input
  // mode starts reads with.
  void ShowInsertState() {
    ScreenBuffer *b = Screen();
    if (b) b->cursorDouble = insert != bool(in.mode & ENABLE_INSERT_MODE);
  }

  // ---- History keys ----

  History &Commands() const { return TheConsole().commands; }

  void Recall(int index) {
    History &h = Commands();
    h.shown = index;
    h.fresh = false;
    const Line &line = h.lines[size_t(index)];
    SetLine(line, line.size());
  }

  void RecallOlder() {
    History &h = Commands();
    if (h.lines.empty()) return;
    Recall(h.fresh ? h.shown : std::max(h.shown - 1, 0));
  }

  void RecallNewer() {
    History &h = Commands();
    if (h.lines.empty() || h.shown + 1 >= int(h.lines.size())) return;
    Recall(h.shown + 1);
  }

  // F8: the next older command that starts with the text before the
  // cursor, going round; the cursor stays where it is.
  void SearchOlder() {
    History &h = Commands();
    int n = int(h.lines.size());
    if (n == 0) return;
    int start = h.fresh ? h.shown + 1 : h.shown;
    for (int step = 1; step <= n; step++) {
      int i = ((start - step) % n + n) % n;
      const Line &line = h.lines[size_t(i)];
      if (line.size() >= pos && std::equal(text.begin(), text.begin() + ptrdiff_t(pos), line.begin())) {
        size_t keep = pos;
        h.shown = i;
        h.fresh = false;
        SetLine(line, keep);
        return;
      }
    }
  }

  // The command the F1..F4 keys copy from: the last one entered.
  const Line *Template() const {
    const History &h = Commands();
    return h.lines.empty() ? nullptr : &h.lines.back();
  }

  void CopyOne() {
    const Line *t = Template();
    if (!t || pos >= t->size()) return;
    Replace(pos, pos < text.size() ? 1 : 0, Line{(*t)[pos]}, pos + 1);
  }

  void CopyRest() {
    const Line *t = Template();
    if (!t || pos >= t->size()) return;
    Line rest(t->begin() + ptrdiff_t(pos), t->end());
    Replace(pos, std::min(text.size() - pos, rest.size()), rest, t->size());
  }

  void CopyUpTo(WCHAR c) {
    const Line *t = Template();
    if (!t || pos >= t->size()) return;
    auto found = std::find(t->begin() + ptrdiff_t(pos) + 1, t->end(), c);
    if (found == t->end()) return;
    Line part(t->begin() + ptrdiff_t(pos), found);
    Replace(pos, std::min(text.size() - pos, part.size()), part, pos + part.size());
  }

  void DeleteUpTo(WCHAR c) {
    if (pos >= text.size()) return;
    auto found = std::find(text.begin() + ptrdiff_t(pos) + 1, text.end(), c);
    if (found == text.end()) return;
    Replace(pos, size_t(found - text.begin()) - pos, {}, pos);
  }

  void ClearHistory() {
    History &h = Commands();
    h.lines.clear();
    h.shown = -1;
    h.fresh = true;
  }

  // Ends the line: the cursor goes past its end and the echo to a new row.
  void Finish(std::string *line) {
    MoveTo(text.size());
    RememberCommand(text);
    *line = EncodeLine(text);
    *line += processed ? "\r\n" : "\r";
    ScreenBuffer *b = Screen();
    if (b) {
      b->cursorDouble = false;
      WriteText(*b, "\r\n", 2);
    }
  }

  void Abandon() {
    ScreenBuffer *b = Screen();
    if (b) b->cursorDouble = false;
  }
};

// Convert the cell characters of a finished line to the bytes a read gives.
std::string EncodeLine(const Line &text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (size_t i = 0; i < text.size(); i++) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    AppendCharacter(bytes, c);
  }
  return bytes;
}

// ---- Pop-ups ----

// A framed box drawn over the screen buffer in the popup attributes; the
// cells under it come back when it closes.
struct Popup {
  ScreenBuffer *b = nullptr;
  int left = 0, top = 0, width = 0, height = 0;  // inner area
  std::vector<CHAR_INFO> saved;

  Popup(const Popup &) = delete;
  Popup &operator=(const Popup &) = delete;

  // Places a box with `width` x `height` inner cells near the cursor,
  // inside the window: below the cursor row when it fits, else above.
  Popup(ScreenBuffer *screen, int innerWidth, int innerHeight) : b(screen) {
    if (!b) return;
    const SMALL_RECT &w = b->window;
    int windowWidth = w.Right - w.Left + 1, windowHeight = w.Bottom - w.Top + 1;
    width = std::clamp(innerWidth, 1, std::max(windowWidth - 2, 1));
    height = std::clamp(innerHeight, 1, std::max(windowHeight - 2, 1));
    int outerLeft = std::clamp<int>(b->cursor.X, w.Left, std::max<int>(w.Left, w.Right - width - 1));
    int outerTop = b->cursor.Y + 1;
    if (outerTop + height + 1 > w.Bottom) outerTop = b->cursor.Y - height - 2;
    outerTop = std::clamp<int>(outerTop, w.Top, std::max<int>(w.Top, w.Bottom - height - 1));
    left = outerLeft + 1;
    top = outerTop + 1;
    for (int y = top - 1; y <= top + height; y++)
      for (int x = left - 1; x <= left + width; x++)
        saved.push_back(Inside(x, y) ? b->At(x, y) : CHAR_INFO{});
    Frame();
  }

  ~Popup() {
    if (!b) return;
    NoteScreenChange();
    size_t i = 0;
    for (int y = top - 1; y <= top + height; y++)
      for (int x = left - 1; x <= left + width; x++, i++)
        if (Inside(x, y)) b->At(x, y) = saved[i];
  }

  bool Inside(int x, int y) const { return b->Contains(x, y); }

  void Put(int x, int y, WCHAR c, WORD attributes) {
    if (!Inside(x, y)) return;
    CHAR_INFO &cell = b->At(x, y);
    cell.Char.UnicodeChar = c;
    cell.Attributes = attributes;
  }

  // Single-line box drawing, in the code page's characters.
  void Frame() {
    WORD a = b->popupAttributes;
    Put(left - 1, top - 1, Box(0xDA), a);
    Put(left + width, top - 1, Box(0xBF), a);
    Put(left - 1, top + height, Box(0xC0), a);
    Put(left + width, top + height, Box(0xD9), a);
    for (int x = left; x < left + width; x++) {
      Put(x, top - 1, Box(0xC4), a);
      Put(x, top + height, Box(0xC4), a);
    }
    for (int y = top; y < top + height; y++) {
      Put(left - 1, y, Box(0xB3), a);
      Put(left + width, y, Box(0xB3), a);
    }
  }

  // A CP437 box-drawing byte as a cell character.
  static WCHAR Box(unsigned char cp437Byte) {
    return CodePage() == kCodePageUtf8 ? cp437::kToUnicode[cp437Byte] : cp437Byte;
  }

  // Writes `text` on inner row `row` from inner column `column`, padding the
  // row with blanks; returns the column after the text.
  int Text(int row, int column, const Line &text, WORD attributes) {
    NoteScreenChange();
    int x = column;
    for (size_t i = 0; i < text.size() && x < width; i++, x++) Put(left + x, top + row, text[i], attributes);
    for (int k = x; k < width; k++) Put(left + k, top + row, ' ', attributes);
    return x;
  }

  void CursorAt(int row, int column) {
    if (!b) return;
    b->cursor = {SHORT(std::min(left + column, left + width - 1)), SHORT(top + row)};
  }
};

static Line LineOf(const char *ascii) { return Line(ascii, ascii + strlen(ascii)); }

// Writes the prompt of F2, F4 or F9 into its one-row popup; returns the
// column after it.
static int Prompt(Popup &p, const char *prompt) {
  if (!p.b) return 0;
  int x = p.Text(0, 0, LineOf(prompt), p.b->popupAttributes);
  p.CursorAt(0, x);
  return x;
}

static constexpr char kCopyPrompt[] = "Enter char to copy up to: ";
static constexpr char kDeletePrompt[] = "Enter char to delete up to: ";
static constexpr char kNumberPrompt[] = "Enter command number: ";

enum class Outcome { Continue, Done, Failed };

// F2 and F4: one key names the character to copy or delete up to.
static Outcome AskCharacter(Editor &e, bool copy) {
  KEY_EVENT_RECORD key;
  {
    ScreenBuffer *b = e.Screen();
    COORD cursor = b ? b->cursor : COORD{};
    const char *prompt = copy ? kCopyPrompt : kDeletePrompt;
    Popup p(b, int(strlen(prompt)) + 1, 1);
    Prompt(p, prompt);
    bool ok = NextKeyPress(e.in, &key);
    if (b) b->cursor = cursor;
    if (!ok) return Outcome::Failed;
  }
  WCHAR c = KeyChar(key);
  if (e.processed && c == kCtrlC) {
    InterruptRead();
    return Outcome::Failed;
  }
  if (key.wVirtualKeyCode != VK_ESCAPE && c != 0) copy ? e.CopyUpTo(c) : e.DeleteUpTo(c);
  e.MoveTo(e.pos);
  return Outcome::Continue;
}

// F9: a command number, then Enter recalls that command.
static Outcome AskCommandNumber(Editor &e) {
  std::string digits;
  ScreenBuffer *b = e.Screen();
  COORD cursor = b ? b->cursor : COORD{};
  {
    Popup p(b, int(strlen(kNumberPrompt)) + 5, 1);
    int start = Prompt(p, kNumberPrompt);
    for (;;) {
      KEY_EVENT_RECORD key;
      if (!NextKeyPress(e.in, &key)) return Outcome::Failed;
      WCHAR c = KeyChar(key);
      if (e.processed && c == kCtrlC) {
        InterruptRead();
        return Outcome::Failed;
      }
      if (key.wVirtualKeyCode == VK_ESCAPE) {
        digits.clear();
        break;
      }
      if (c == '\r') break;
      if (c == '\b' && !digits.empty()) digits.pop_back();
      if (c >= '0' && c <= '9' && digits.size() < 5) digits += char(c);
      if (p.b) {
        p.Text(0, start, Line(digits.begin(), digits.end()), p.b->popupAttributes);
        p.CursorAt(0, start + int(digits.size()));
      }
    }
  }
  if (b) b->cursor = cursor;
  int n = int(e.Commands().lines.size());
  if (!digits.empty() && std::stoi(digits) < n) e.Recall(std::stoi(digits));
  e.MoveTo(e.pos);
  return Outcome::Continue;
}

// F7: the commands in a numbered list; Up, Down, PgUp, PgDn, Home and End
// choose, Enter runs the chosen command, Left or Right puts it on the line
// to edit, F9 asks for a number, Escape closes the list.
static Outcome ChooseCommand(Editor &e, std::string *line) {
  History &h = e.Commands();
  int n = int(h.lines.size());
  if (n == 0) return Outcome::Continue;
  ScreenBuffer *b = e.Screen();
  COORD cursor = b ? b->cursor : COORD{};
  std::vector<Line> rows;
  int widest = 0;
  int digits = int(std::to_string(n - 1).size());
  for (int i = 0; i < n; i++) {
    std::string number = std::to_string(i);
    Line row = LineOf((std::string(size_t(digits) - number.size(), ' ') + number + ": ").c_str());
    row.insert(row.end(), h.lines[size_t(i)].begin(), h.lines[size_t(i)].end());
    widest = std::max(widest, int(row.size()));
    rows.push_back(std::move(row));
  }
  int chosen = std::clamp(h.shown, 0, n - 1);
  int action = 0;  // 1: run, 2: edit, 3: ask a number
  {
    Popup p(b, widest, std::min(n, 10));
    int first = 0;
    for (;;) {
      if (p.b) {
        first = std::clamp(first, std::max(chosen - p.height + 1, 0), chosen);
        WORD normal = p.b->popupAttributes;
        WORD inverse = WORD(((normal & 0x0F) << 4) | ((normal >> 4) & 0x0F));
        for (int r = 0; r < p.height; r++) {
          int i = first + r;
          p.Text(r, 0, i < n ? rows[size_t(i)] : Line{}, i == chosen ? inverse : normal);
        }
        p.CursorAt(chosen - first, 0);
      }
      KEY_EVENT_RECORD key;
      if (!NextKeyPress(e.in, &key)) return Outcome::Failed;
      WCHAR c = KeyChar(key);
      if (e.processed && c == kCtrlC) {
        InterruptRead();
        return Outcome::Failed;
      }
      int page = p.b ? p.height : 10;
      switch (key.wVirtualKeyCode) {
        case VK_UP:
          chosen = std::max(chosen - 1, 0);
          continue;
        case VK_DOWN:
          chosen = std::min(chosen + 1, n - 1);
          continue;
        case VK_PRIOR:
          chosen = std::max(chosen - page, 0);
          continue;
        case VK_NEXT:
          chosen = std::min(chosen + page, n - 1);
          continue;
        case VK_HOME:
          chosen = 0;
          continue;
        case VK_END:
          chosen = n - 1;
          continue;
        case VK_LEFT:
        case VK_RIGHT:
          action = 2;
          break;
        case VK_F9:
          action = 3;
          break;
        case VK_ESCAPE:
          break;
        default:
          if (c != '\r') continue;
          action = 1;
      }
      break;
    }
  }
  if (b) b->cursor = cursor;
  if (action == 3) return AskCommandNumber(e);
  if (action == 0) {
    e.MoveTo(e.pos);
    return Outcome::Continue;
  }
  e.Recall(chosen);
  if (action == 2) return Outcome::Continue;
  e.Finish(line);
  return Outcome::Done;
}

// ---- Keys ----

// Runs an editing key; false when the key is none.
static bool EditingKey(Editor &e, const KEY_EVENT_RECORD &key) {
  bool ctrl = key.dwControlKeyState & kCtrl;
  switch (key.wVirtualKeyCode) {
    case VK_LEFT:
      e.MoveTo(ctrl ? e.WordLeft() : e.pos - (e.pos > 0));
      return true;
    case VK_RIGHT:
      if (!ctrl && e.pos == e.text.size())
        e.CopyOne();  // past the end, Right copies from the last command as F1 does
      else
        e.MoveTo(ctrl ? e.WordRight() : e.pos + 1);
      return true;
    case VK_HOME:
      if (ctrl)
        e.Replace(0, e.pos, {}, 0);
      else
        e.MoveTo(0);
      return true;
    case VK_END:
      if (ctrl)
        e.Replace(e.pos, e.text.size() - e.pos, {}, e.pos);
      else
        e.MoveTo(e.text.size());
      return true;
    case VK_INSERT:
      e.ToggleInsert();
      return true;
    case VK_DELETE:
      e.Delete();
      return true;
    case VK_ESCAPE:
      e.SetLine({}, 0);
      return true;
    case VK_UP:
    case VK_F5:
      e.RecallOlder();
      return true;
    case VK_DOWN:
      e.RecallNewer();
      return true;
    case VK_PRIOR:
      if (!e.Commands().lines.empty()) e.Recall(0);
      return true;
    case VK_NEXT:
      if (!e.Commands().lines.empty()) e.Recall(int(e.Commands().lines.size()) - 1);
      return true;
    case VK_F1:
      e.CopyOne();
      return true;
    case VK_F3:
      e.CopyRest();
      return true;
    case VK_F6:
      e.Type(kCtrlZ);
      return true;
    case VK_F8:
      e.SearchOlder();
      return true;
    default:
      return false;
  }
}

BOOL ReadCookedLine(InputBuffer &in, std::string *line) {
  Editor e(in);
  e.ShowInsertState();
  for (;;) {
    KEY_EVENT_RECORD key;
    if (!NextKeyPress(in, &key)) {
      e.Abandon();
      return FALSE;
    }
    WCHAR c = KeyChar(key);
    if (e.processed && c == kCtrlC) {
      e.Abandon();
      return InterruptRead();
    }
    Outcome outcome = Outcome::Continue;
    WORD vk = key.wVirtualKeyCode;
    if (vk == VK_F7 && (key.dwControlKeyState & kAlt)) {
      e.ClearHistory();
    } else if (vk == VK_F7) {
      outcome = ChooseCommand(e, line);
    } else if (vk == VK_F9) {
      outcome = AskCommandNumber(e);
    } else if (vk == VK_F2 || vk == VK_F4) {
      outcome = AskCharacter(e, vk == VK_F2);
    } else if (EditingKey(e, key)) {
    } else if (c == '\r') {
      e.Finish(line);
      return TRUE;
    } else if (e.processed && c == '\b') {
      e.Backspace();
    } else if (c != 0) {
      e.Type(c);
    }
    if (outcome == Outcome::Done) return TRUE;
    if (outcome == Outcome::Failed) {
      e.Abandon();
      return FALSE;
    }
  }
}

}  // namespace model
