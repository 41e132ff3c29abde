// What every front end that shows the console on a display of its own size
// (a terminal, a window) does when that size changes.
#pragma once

#include "platform/posix/model/model.h"

namespace display {

// The display now shows `cells` (columns and rows). The active buffer's
// window follows within its buffer; a buffer that was the size of its window
// follows too, keeping its cells top-left, and then a
// WINDOW_BUFFER_SIZE_EVENT is queued when the input mode asks for window
// input.
void FollowDisplaySize(COORD cells);

// Gives `buffer` the size `size`, keeping its cells top-left; new cells are
// blanks in the buffer's attributes, the cursor stays inside. False, with
// the buffer unchanged, when there is no memory for the cells.
bool ResizeBuffer(model::ScreenBuffer &buffer, COORD size);

}  // namespace display
