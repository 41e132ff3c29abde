#include "platform/posix/raster.h"

#include <algorithm>
#include <cstring>

#include "platform/posix/glyphs.h"

namespace raster {

uint32_t PixelOf(COLORREF c) {
  uint32_t r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
  return 0xFF000000u | r << 16 | g << 8 | b;
}

int CellWidth(const font::Font &font, int scale) { return font.width * scale; }
int CellHeight(const font::Font &font, int scale) { return font.height * scale; }

void WindowSize(const model::ScreenBuffer &b, const font::Font &font, int scale, int *width, int *height) {
  *width = (b.window.Right - b.window.Left + 1) * CellWidth(font, scale);
  *height = (b.window.Bottom - b.window.Top + 1) * CellHeight(font, scale);
}

// Cells hold code page 437 bytes, or under 65001 Unicode characters, whose
// glyphs font::GlyphOf finds. A wide character is drawn in its leading
// half's cell, its trailing half left blank: the font's glyphs are one cell
// wide.
static int GlyphIndex(const font::Font &font, const model::ScreenBuffer &b, int x, int y) {
  const CHAR_INFO &cell = b.At(x, y);
  if (model::CodePage() != model::kCodePageUtf8)
    return font.cp437[static_cast<unsigned char>(cell.Char.AsciiChar)];
  glyphs::Glyph g = glyphs::CellGlyph(b.Row(y), b.size.X, x, true);
  return font::GlyphOf(font, g.cells == 0 ? ' ' : g.cp);
}

// The cursor fills the bottom `size` percent of its cell, at least one row.
static int CursorRows(const model::ScreenBuffer &b, const font::Font &font, int x, int y) {
  if (!b.cursorVisible || b.cursor.X != x || b.cursor.Y != y) return 0;
  int size = std::clamp(int(model::ShownCursorSize(b)), 1, 100);
  return std::max(1, (font.height * size + 50) / 100);
}

CellLook LookOf(const model::ScreenBuffer &b, const font::Font &font, int x, int y) {
  const CHAR_INFO &cell = b.At(x, y);
  CellLook look;
  look.glyph = GlyphIndex(font, b, x, y);
  look.fg = PixelOf(b.palette[cell.Attributes & 0xF]);
  look.bg = PixelOf(b.palette[(cell.Attributes >> 4) & 0xF]);
  if (cell.Attributes & COMMON_LVB_REVERSE_VIDEO) std::swap(look.fg, look.bg);
  look.underscore = cell.Attributes & COMMON_LVB_UNDERSCORE;
  look.cursorRows = CursorRows(b, font, x, y);
  return look;
}

// The underscore is the glyph's bottom row in the foreground colour; the
// cursor inverts the rows it covers, so it shows on any colours. Each glyph
// row is drawn once and copied to the rows that scale it up.
void DrawCell(const font::Font &font, const CellLook &look, int scale, uint32_t *origin, size_t pitch) {
  const uint8_t *glyph = font.Glyph(look.glyph);
  const uint32_t fg = look.fg, bg = look.bg;
  const size_t rowBytes = size_t(font.width * scale) * sizeof(uint32_t);
  for (int gy = 0; gy < font.height; gy++) {
    const uint8_t *bits = glyph + gy * font.width;
    const uint8_t underline = look.underscore && gy == font.height - 1;
    const uint8_t cursor = gy >= font.height - look.cursorRows;
    auto *row = reinterpret_cast<uint32_t *>(reinterpret_cast<char *>(origin) + size_t(gy * scale) * pitch);
    if (scale == 1) {
      for (int gx = 0; gx < font.width; gx++)
        row[gx] = ((underline || bits[gx]) != cursor) ? look.fg : look.bg;
    } else {
      for (int gx = 0; gx < font.width; gx++)
        std::fill_n(row + gx * scale, scale, ((bits[gx] | underline) ^ cursor) ? fg : bg);
    }
    for (int sy = 1; sy < scale; sy++)
      std::memcpy(reinterpret_cast<char *>(row) + size_t(sy) * pitch, row, rowBytes);
  }
}

void DrawWindow(const model::ScreenBuffer &b, const font::Font &font, int scale, uint32_t *pixels,
                size_t pitch) {
  int cw = CellWidth(font, scale), ch = CellHeight(font, scale);
  for (int y = b.window.Top; y <= b.window.Bottom; y++) {
    char *rowStart = reinterpret_cast<char *>(pixels) + size_t((y - b.window.Top) * ch) * pitch;
    for (int x = b.window.Left; x <= b.window.Right; x++) {
      uint32_t *origin = reinterpret_cast<uint32_t *>(rowStart) + (x - b.window.Left) * cw;
      DrawCell(font, LookOf(b, font, x, y), scale, origin, pitch);
    }
  }
}

}  // namespace raster
