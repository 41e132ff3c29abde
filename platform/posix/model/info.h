// Screen-buffer geometry and palette rules of the console model, shared by
// the information, size, window and cursor operations (info.cpp) and
// the front ends (a terminal resize follows the same rules).
#pragma once

#include "platform/posix/model/model.h"

namespace model {

// A buffer dimension is 1..32767 (a positive SHORT); beyond that, or beyond
// this many cells, a resize fails.
constexpr size_t kMaxBufferCells = size_t(1) << 24;

// Whether a buffer of `size` can exist; sets the last error when not.
bool BufferSizeAllowed(COORD size);

// Gives the buffer `size` cells, keeping the cells that still fit at their
// coordinates; new cells are blanks in the current attributes. The cursor is
// pulled inside and the window kept inside (moved first, then cut). False,
// with the buffer unchanged, when the memory for the new cells cannot be had.
bool ResizeScreenBuffer(ScreenBuffer &buffer, COORD size);

// The largest window this buffer can have: the smaller of its size and the
// console's largest window, in each direction.
COORD MaximumWindowSize(const ScreenBuffer &buffer);

// Moves the window as little as it takes to show the cursor.
void ScrollWindowToCursor(ScreenBuffer &buffer);

// Replaces the palette and recomputes `paletteChanged`.
void SetPalette(ScreenBuffer &buffer, const COLORREF colors[16]);

}  // namespace model
