// What a front end shows for a cell: the glyph of its character in the
// console's code page. Under 437 every cell is one CP437 glyph; under 65001
// a wide character's leading half shows it over two cells and its trailing
// half shows nothing of its own.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace glyphs {

struct Glyph {
  uint32_t cp;    // the character to draw (0 for a covered trailing half)
  uint32_t base;  // drawn before `cp` in the same cell (a combining mark's circle), or 0
  int cells;      // 1, 2 (this cell and the next), or 0 (covered by the cell before)
};

// The glyph of cell `x` of a row of `count` cells. `utf8`: the cells hold
// UTF-16 (code page 65001), else code-page-437 bytes. Control characters
// show their CP437 pictures in both; 0 shows as a space. A half of a wide
// character without its other half, or a wide character with no room, shows
// as a space.
Glyph CellGlyph(const CHAR_INFO *row, int count, int x, bool utf8);

}  // namespace glyphs
