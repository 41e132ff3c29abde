// A bitmap console font: PSF1 or PSF2 glyphs (as Debian's console-setup
// fonts ship them, plain or gzip-compressed) laid out for code page 437
// through the font's Unicode table. The PNG pictures and the window front
// end draw cells with it.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace font {

struct Font {
  int width = 0;   // glyph width in pixels
  int height = 0;  // glyph height in pixels
  // Every glyph of the font, one byte per pixel (1 ink, 0 paper), each
  // glyph `width * height` bytes, row-major, glyph after glyph.
  std::vector<uint8_t> pixels;
  int glyphCount = 0;
  // Code point to glyph index, from the font's Unicode table.
  std::unordered_map<uint32_t, int> unicode;
  // The glyph index for each code page 437 byte.
  int cp437[256] = {};

  const uint8_t *Glyph(int index) const { return pixels.data() + size_t(index) * size_t(width * height); }
};

// Reads the font at `path`. On failure returns false with a sentence saying
// why ("cannot read font ...: No such file or directory", "font ... is not a
// PSF font").
bool Load(const char *path, Font *font, std::string *error);

// Adds the glyphs of `more` (of the same size) for the code points `font`
// has none for. Returns false, changing nothing, when the sizes differ.
bool Merge(Font *font, const Font &more);

// The console font: console-setup-linux's 8x16 VGA fonts, FullGreek-VGA16
// (which has code page 437's pictures: faces, suits, arrows, half blocks)
// completed by Uni2-VGA16 (the Latin letters FullGreek lacks).
extern const char *const kDefaultPaths[2];
bool LoadDefault(Font *font, std::string *error);

// The glyph that shows code point `cp`: the font's own, else a look-alike's
// (the pointers U+25BA and U+25C4 as the triangles U+25B6 and U+25C0), else
// its glyph for U+FFFD or '?', else glyph 0.
int GlyphOf(const Font &font, uint32_t cp);

}  // namespace font
