// The console font loader (PSF1 and PSF2, plain and gzip, mapped to code
// page 437 through the Unicode table) and the rasterizer that draws cells
// with it.
#include "platform/posix/raster.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/posix/font.h"

namespace {

std::string TempPath(const char *name) { return testing::TempDir() + "cellua_raster_" + name; }

void WriteFile(const std::string &path, const std::string &data, bool gzip) {
  if (gzip) {
    gzFile f = gzopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(gzwrite(f, data.data(), unsigned(data.size())), int(data.size()));
    gzclose(f);
  } else {
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(data.data(), 1, data.size(), f);
    fclose(f);
  }
}

void Le32(std::string *s, uint32_t v) {
  for (int i = 0; i < 4; i++) *s += char((v >> (8 * i)) & 0xFF);
}

// A PSF1 font of 256 glyphs 8x4: glyph g's first row is the byte g, the
// rest blank. Its table gives glyph 1 to U+263A and glyph 'A' to 'A' and
// U+0391 (a sequence follows, which must be ignored); other glyphs have no
// code points.
std::string Psf1() {
  std::string d = {0x36, 0x04, 0x02, 0x04};
  for (int g = 0; g < 256; g++) d += std::string{char(g), 0, 0, 0};
  auto u16 = [&d](uint16_t v) { d += char(v & 0xFF), d += char(v >> 8); };
  for (int g = 0; g < 256; g++) {
    if (g == 1) u16(0x263A);
    if (g == 'A') u16('A'), u16(0x0391), u16(0xFFFE), u16('B'), u16(0x0301);
    if (g == '?') u16('?');
    u16(0xFFFF);
  }
  return d;
}

// A PSF2 font of 3 glyphs 10x2 (two bytes a row): glyph 0 blank ('?'),
// glyph 1 ('X' and U+2588) full, glyph 2 (U+00E9) only its first pixel.
std::string Psf2() {
  std::string d;
  Le32(&d, 0x864AB572), Le32(&d, 0), Le32(&d, 32), Le32(&d, 1);
  Le32(&d, 3), Le32(&d, 4), Le32(&d, 2), Le32(&d, 10);
  d += std::string(4, '\0');
  d += std::string{char(0xFF), char(0xC0), char(0xFF), char(0xC0)};
  d += std::string{char(0x80), 0, 0, 0};
  d += "?\xFF"
       "X\xE2\x96\x88\xFF"
       "\xC3\xA9\xFF";
  return d;
}

TEST(Font, Psf1GzipMapsCodePage437ThroughItsTable) {
  std::string path = TempPath("psf1.gz");
  WriteFile(path, Psf1(), true);
  font::Font f;
  std::string error;
  ASSERT_TRUE(font::Load(path.c_str(), &f, &error)) << error;
  EXPECT_EQ(f.width, 8);
  EXPECT_EQ(f.height, 4);
  EXPECT_EQ(f.cp437[1], 1);  // U+263A
  EXPECT_EQ(f.cp437['A'], 'A');
  EXPECT_EQ(f.cp437['B'], '?');   // only in a sequence: no glyph of its own
  EXPECT_EQ(f.cp437[0xE0], '?');  // U+03B1: none
  EXPECT_EQ(font::GlyphOf(f, 0x0391), 'A');
  // Glyph 'A' (0x41): its top row is 01000001.
  const uint8_t *a = f.Glyph('A');
  EXPECT_EQ(std::vector<uint8_t>(a, a + 8), (std::vector<uint8_t>{0, 1, 0, 0, 0, 0, 0, 1}));
  unlink(path.c_str());
}

TEST(Font, Psf2PlainWithWideGlyphs) {
  std::string path = TempPath("psf2");
  WriteFile(path, Psf2(), false);
  font::Font f;
  std::string error;
  ASSERT_TRUE(font::Load(path.c_str(), &f, &error)) << error;
  EXPECT_EQ(f.width, 10);
  EXPECT_EQ(f.height, 2);
  EXPECT_EQ(f.cp437[0xDB], 1);  // U+2588 full block
  EXPECT_EQ(f.cp437[0x82], 2);  // U+00E9
  EXPECT_EQ(f.cp437[0x01], 0);  // none: '?'
  const uint8_t *full = f.Glyph(1);
  EXPECT_EQ(std::vector<uint8_t>(full, full + 20), std::vector<uint8_t>(20, 1));
  EXPECT_EQ(f.Glyph(2)[0], 1);
  EXPECT_EQ(f.Glyph(2)[1], 0);
  unlink(path.c_str());
}

TEST(Font, FailuresSayWhy) {
  font::Font f;
  std::string error;
  EXPECT_FALSE(font::Load("/nonexistent/font.psf", &f, &error));
  EXPECT_EQ(error, "cannot read font /nonexistent/font.psf: No such file or directory");
  std::string path = TempPath("bad");
  for (const std::string &data : {std::string("not a font at all"), Psf1().substr(0, 100)}) {
    WriteFile(path, data, false);
    EXPECT_FALSE(font::Load(path.c_str(), &f, &error));
    EXPECT_EQ(error, "font " + path + " is not a PSF font");
  }
  unlink(path.c_str());
}

TEST(Font, MergeFillsOnlyWhatIsMissing) {
  std::string path1 = TempPath("m1"), path2 = TempPath("m2");
  WriteFile(path1, Psf1(), false);
  std::string other = Psf1();
  other[4 + 16 * 4] = char(0xAA);  // glyph 16 of the second font differs
  WriteFile(path2, other, false);
  font::Font a, b;
  std::string error;
  ASSERT_TRUE(font::Load(path1.c_str(), &a, &error)) << error;
  ASSERT_TRUE(font::Load(path2.c_str(), &b, &error)) << error;
  b.unicode[0x25BA] = 16;  // the pointer, only in the second font
  b.unicode[0x263A] = 16;  // already in the first
  ASSERT_TRUE(font::Merge(&a, b));
  EXPECT_EQ(a.glyphCount, 512);
  EXPECT_EQ(a.cp437[0x10], 256 + 16);
  EXPECT_EQ(a.Glyph(a.cp437[0x10])[0], 1);
  EXPECT_EQ(a.cp437[1], 1);
  unlink(path1.c_str());
  unlink(path2.c_str());
}

TEST(Font, DefaultFontHasEveryCodePage437Glyph) {
  font::Font f;
  std::string error;
  ASSERT_TRUE(font::LoadDefault(&f, &error)) << error;
  EXPECT_EQ(f.width, 8);
  EXPECT_EQ(f.height, 16);
  int question = font::GlyphOf(f, '?');
  for (int b = 0; b < 256; b++) {
    if (b == '?') continue;
    EXPECT_NE(f.cp437[b], question) << "byte " << b;
  }
}

// A one-glyph font 2x3 whose only glyph has ink in its top-left pixel.
font::Font TinyFont() {
  font::Font f;
  f.width = 2;
  f.height = 3;
  f.glyphCount = 1;
  f.pixels = {1, 0, 0, 0, 0, 0};
  return f;
}

model::ScreenBuffer OneCell(WORD attributes) {
  model::ScreenBuffer b;
  b.size = {1, 1};
  b.window = {0, 0, 0, 0};
  b.storage.assign(1, CHAR_INFO{});
  b.storage[0].Attributes = attributes;
  for (int i = 0; i < 16; i++) b.palette[i] = COLORREF(0x00010101 * i);  // grey ramp
  b.palette[0x1] = 0x00FF0000;                                           // blue
  b.palette[0xE] = 0x0000FFFF;                                           // yellow
  b.cursorVisible = false;
  return b;
}

// Draws `b` at scale 1 and gives its pixels row by row.
std::vector<uint32_t> Draw(const model::ScreenBuffer &b, const font::Font &f, int scale = 1) {
  int w = 0, h = 0;
  raster::WindowSize(b, f, scale, &w, &h);
  std::vector<uint32_t> pixels(size_t(w * h));
  raster::DrawWindow(b, f, scale, pixels.data(), size_t(w) * 4);
  return pixels;
}

constexpr uint32_t kBlue = 0xFF0000FF, kYellow = 0xFFFFFF00;

TEST(Raster, PaletteColoursReverseUnderscoreAndCursor) {
  font::Font f = TinyFont();
  struct Case {
    const char *what;
    WORD attributes;
    bool cursor;
    DWORD cursorSize;
    std::vector<uint32_t> pixels;
  };
  const uint32_t Y = kYellow, B = kBlue;
  const Case cases[] = {
      {"plain", 0x1E, false, 25, {Y, B, B, B, B, B}},
      {"reverse video", 0x1E | COMMON_LVB_REVERSE_VIDEO, false, 25, {B, Y, Y, Y, Y, Y}},
      {"underscore: bottom row", 0x1E | COMMON_LVB_UNDERSCORE, false, 25, {Y, B, B, B, Y, Y}},
      {"cursor 25%: one row inverted", 0x1E, true, 25, {Y, B, B, B, Y, Y}},
      {"cursor 100%: all inverted", 0x1E, true, 100, {B, Y, Y, Y, Y, Y}},
      {"cursor 50% on underscore", 0x1E | COMMON_LVB_UNDERSCORE, true, 50, {Y, B, Y, Y, B, B}},
  };
  for (const Case &c : cases) {
    model::ScreenBuffer b = OneCell(c.attributes);
    b.cursorVisible = c.cursor;
    b.cursorSize = c.cursorSize;
    EXPECT_EQ(Draw(b, f), c.pixels) << c.what;
  }
}

// Under code page 65001 a cell's Unicode character finds its glyph in the
// font: é draws as code page 437's byte 0x82 does; a wide character's
// trailing half is blank.
TEST(Raster, UnicodeCellsUnderCodePage65001) {
  font::Font f;
  std::string error;
  ASSERT_TRUE(font::LoadDefault(&f, &error)) << error;
  model::ScreenBuffer cp437 = OneCell(0x07), utf8 = OneCell(0x07);
  cp437.storage[0].Char.AsciiChar = char(0x82);
  std::vector<uint32_t> want = Draw(cp437, f);
  utf8.storage[0].Char.UnicodeChar = 0xE9;
  model::SetCodePage(model::kCodePageUtf8);
  std::vector<uint32_t> got = Draw(utf8, f);
  model::ScreenBuffer wide = OneCell(0x07);
  wide.size = {2, 1};
  wide.window = {0, 0, 1, 0};
  wide.storage.assign(2, CHAR_INFO{});
  for (int i = 0; i < 2; i++) {
    wide.storage[size_t(i)].Char.UnicodeChar = 0x65E5;
    wide.storage[size_t(i)].Attributes =
        WORD(0x07 | (i ? COMMON_LVB_TRAILING_BYTE : COMMON_LVB_LEADING_BYTE));
  }
  std::vector<uint32_t> pair = Draw(wide, f);
  model::SetCodePage(model::kCodePage437);
  EXPECT_EQ(got, want);
  model::ScreenBuffer blank = OneCell(0x07);
  blank.storage[0].Char.AsciiChar = ' ';
  std::vector<uint32_t> space = Draw(blank, f);
  for (int y = 0; y < f.height; y++)
    for (int x = 0; x < f.width; x++)
      EXPECT_EQ(pair[size_t(y * 2 * f.width + f.width + x)], space[size_t(y * f.width + x)]) << x << "," << y;
}

TEST(Raster, PaletteChangeShowsAndScaleRepeatsPixels) {
  font::Font f = TinyFont();
  model::ScreenBuffer b = OneCell(0x1E);
  b.palette[0x1] = 0x00123456;  // SetColor on entry 1: 0x00BBGGRR
  std::vector<uint32_t> p = Draw(b, f, 2);
  ASSERT_EQ(p.size(), 24u);
  const uint32_t Y = kYellow, N = 0xFF563412;
  EXPECT_EQ(p,
            (std::vector<uint32_t>{Y, Y, N, N, Y, Y, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N}));
}

TEST(Raster, WindowIsTheVisiblePartWithinAPitch) {
  font::Font f = TinyFont();
  f.glyphCount = 2;
  f.pixels.insert(f.pixels.end(), {1, 1, 1, 1, 1, 1});  // glyph 1: all ink
  f.cp437['#'] = 1;
  model::ScreenBuffer b = OneCell(0x0E);
  b.size = {3, 2};
  b.storage.assign(6, CHAR_INFO{});
  for (CHAR_INFO &c : b.storage) c.Attributes = 0x10;  // blue paper, black ink
  b.At(2, 1).Char.AsciiChar = '#';
  b.At(2, 1).Attributes = 0x0E;
  b.window = {1, 1, 2, 1};  // two cells of the bottom row
  int w = 0, h = 0;
  raster::WindowSize(b, f, 1, &w, &h);
  ASSERT_EQ(w, 4);
  ASSERT_EQ(h, 3);
  // Rows 6 pixels apart; the two spare pixels of each row stay untouched.
  std::vector<uint32_t> pixels(18, 7);
  raster::DrawWindow(b, f, 1, pixels.data(), 6 * 4);
  const uint32_t B = kBlue, Y = kYellow, K = 0xFF000000;
  EXPECT_EQ(pixels, (std::vector<uint32_t>{K, B, Y, Y, 7, 7, B, B, Y, Y, 7, 7, B, B, Y, Y, 7, 7}));
}

}  // namespace
