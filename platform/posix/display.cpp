#include "platform/posix/display.h"

#include <algorithm>
#include <vector>

namespace display {

void ResizeBuffer(model::ScreenBuffer &b, COORD size) {
  CHAR_INFO blank{};
  blank.Char.AsciiChar = ' ';
  blank.Attributes = b.attributes;
  std::vector<CHAR_INFO> cells(size_t(size.X) * size_t(size.Y), blank);
  for (int y = 0; y < std::min(b.size.Y, size.Y); y++)
    std::copy_n(&b.cells[size_t(y) * size_t(b.size.X)], std::min(b.size.X, size.X),
                &cells[size_t(y) * size_t(size.X)]);
  b.cells.swap(cells);
  b.size = size;
  b.cursor.X = SHORT(std::min<int>(b.cursor.X, size.X - 1));
  b.cursor.Y = SHORT(std::min<int>(b.cursor.Y, size.Y - 1));
}

void FollowDisplaySize(COORD cells) {
  model::Console &con = model::TheConsole();
  model::NoteScreenChange();
  model::ScreenBuffer *b = con.active;
  if (!b) return;
  int cols = cells.X, rows = cells.Y;
  int ww = b->window.Right - b->window.Left + 1, wh = b->window.Bottom - b->window.Top + 1;
  if (ww == cols && wh == rows) return;
  if (b->size.X == ww && b->size.Y == wh) {
    ResizeBuffer(*b, cells);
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
