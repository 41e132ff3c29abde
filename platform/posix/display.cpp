#include "platform/posix/display.h"

#include <algorithm>

#include "platform/posix/model/info.h"

namespace display {

bool ResizeBuffer(model::ScreenBuffer &b, COORD size) {
  if (size_t(size.X) * size_t(size.Y) > model::kMaxBufferCells) return false;  // as large as a buffer can be
  CHAR_INFO blank{};
  blank.Char.AsciiChar = ' ';
  blank.Attributes = b.attributes;
  if (!b.Reshape(size, blank)) return false;
  b.cursor.X = SHORT(std::min<int>(b.cursor.X, size.X - 1));
  b.cursor.Y = SHORT(std::min<int>(b.cursor.Y, size.Y - 1));
  return true;
}

void FollowDisplaySize(COORD cells) {
  model::Console &con = model::TheConsole();
  model::NoteScreenChange();
  model::ScreenBuffer *b = con.active;
  if (!b) return;
  int cols = cells.X, rows = cells.Y;
  int ww = b->window.Right - b->window.Left + 1, wh = b->window.Bottom - b->window.Top + 1;
  if (ww == cols && wh == rows) return;
  // A buffer that cannot grow keeps its size, and the window its place in it.
  if (b->size.X == ww && b->size.Y == wh && ResizeBuffer(*b, cells)) {
    b->window = SMALL_RECT{0, 0, SHORT(cols - 1), SHORT(rows - 1)};
    if (con.input.mode & ENABLE_WINDOW_INPUT) {
      INPUT_RECORD r{};
      r.EventType = WINDOW_BUFFER_SIZE_EVENT;
      r.Event.WindowBufferSizeEvent.dwSize = b->size;
      model::QueueInput(r);
    }
    return;
  }
  ww = std::min<int>(cols, b->size.X);
  wh = std::min<int>(rows, b->size.Y);
  int left = std::min<int>(b->window.Left, b->size.X - ww);
  int top = std::min<int>(b->window.Top, b->size.Y - wh);
  b->window = SMALL_RECT{SHORT(left), SHORT(top), SHORT(left + ww - 1), SHORT(top + wh - 1)};
}

}  // namespace display
