// Cells to pixels: a screen buffer's window drawn with a bitmap font in the
// buffer's own palette, as a console window shows it. The PNG pictures and
// the window front end both draw with this.
//
// Pixels are 32-bit values 0xAARRGGBB (alpha always 0xFF), in rows `pitch`
// bytes apart, so a caller may draw straight into a texture or surface of
// that layout (SDL_PIXELFORMAT_ARGB8888).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/posix/font.h"
#include "platform/posix/model/model.h"

namespace raster {

// The opaque pixel of a palette entry (COLORREF 0x00BBGGRR).
uint32_t PixelOf(COLORREF color);

// Pixel size of one cell and of the buffer's window at `scale` (1 or more).
int CellWidth(const font::Font &font, int scale);
int CellHeight(const font::Font &font, int scale);
void WindowSize(const model::ScreenBuffer &buffer, const font::Font &font, int scale, int *width,
                int *height);

// How one cell is drawn.
struct CellLook {
  int glyph = 0;            // glyph index in the font
  uint32_t fg = 0, bg = 0;  // pixels, reverse video already applied
  bool underscore = false;
  int cursorRows = 0;  // rows of the cursor block at the cell's bottom (0: none)
};

// The look of cell (x, y) of `buffer`, with the cursor if it is there.
CellLook LookOf(const model::ScreenBuffer &buffer, const font::Font &font, int x, int y);

// Draws one cell at `origin`, the pixel of its top-left corner.
void DrawCell(const font::Font &font, const CellLook &look, int scale, uint32_t *origin, size_t pitch);

// Draws the whole window of `buffer` into `pixels`, which has room for
// WindowSize pixels in rows `pitch` bytes apart.
void DrawWindow(const model::ScreenBuffer &buffer, const font::Font &font, int scale, uint32_t *pixels,
                size_t pitch);

}  // namespace raster
