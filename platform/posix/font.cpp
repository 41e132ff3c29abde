// PSF font loading. PSF1: a 4-byte header (0x36 0x04, mode, height), 256 or
// 512 glyphs 8 pixels wide, then an optional table of little-endian UCS-2
// values. PSF2: a 32-byte header of little-endian words, glyphs of any width
// (rows padded to whole bytes), then an optional table in UTF-8. In both
// tables each glyph's entry lists its code points, may go on with sequences
// (which we skip) and ends with a terminator.
#include "platform/posix/font.h"

#include <zlib.h>

#include <cerrno>
#include <cstring>

#include "platform/posix/cp437.h"

namespace font {

const char *const kDefaultPaths[2] = {"/usr/share/consolefonts/FullGreek-VGA16.psf.gz",
                                      "/usr/share/consolefonts/Uni2-VGA16.psf.gz"};

// gzread reads a plain file as it is, so one path serves both forms.
static bool ReadFile(const char *path, std::string *data, std::string *error) {
  errno = 0;
  gzFile f = gzopen(path, "rb");
  if (!f) {
    *error = std::string("cannot read font ") + path + ": " + (errno ? strerror(errno) : "out of memory");
    return false;
  }
  char chunk[16384];
  int n;
  while ((n = gzread(f, chunk, sizeof chunk)) > 0) data->append(chunk, size_t(n));
  int code = 0;
  const char *message = gzerror(f, &code);
  bool ok = n == 0 && (code == Z_OK || code == Z_STREAM_END);
  if (!ok)
    *error = std::string("cannot read font ") + path + ": " + (code == Z_ERRNO ? strerror(errno) : message);
  gzclose(f);
  return ok;
}

static uint32_t Word(const std::string &d, size_t at) {
  const auto *p = reinterpret_cast<const unsigned char *>(d.data() + at);
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Unpacks `count` glyphs of packed rows starting at `at`.
static void UnpackGlyphs(const std::string &d, size_t at, size_t glyphBytes, Font *font) {
  size_t rowBytes = size_t(font->width + 7) / 8;
  font->pixels.assign(size_t(font->glyphCount) * size_t(font->width * font->height), 0);
  uint8_t *out = font->pixels.data();
  for (int g = 0; g < font->glyphCount; g++) {
    const auto *glyph = reinterpret_cast<const unsigned char *>(d.data() + at + size_t(g) * glyphBytes);
    for (int y = 0; y < font->height; y++)
      for (int x = 0; x < font->width; x++)
        *out++ = (glyph[size_t(y) * rowBytes + size_t(x / 8)] >> (7 - x % 8)) & 1;
  }
}

static void AddCodePoint(Font *font, uint32_t cp, int glyph) { font->unicode.emplace(cp, glyph); }

static void ReadTablePsf1(const std::string &d, size_t at, Font *font) {
  for (int g = 0; g < font->glyphCount && at + 1 < d.size(); g++) {
    bool sequence = false;
    for (; at + 1 < d.size(); at += 2) {
      uint32_t v = uint8_t(d[at]) | uint32_t(uint8_t(d[at + 1])) << 8;
      if (v == 0xFFFF) break;
      if (v == 0xFFFE) sequence = true;
      if (!sequence) AddCodePoint(font, v, g);
    }
    at += 2;
  }
}

// Decodes one UTF-8 character at `at`, moving `at` past it; 0xFFFFFFFF for a
// malformed one.
static uint32_t NextUtf8(const std::string &d, size_t *at) {
  unsigned char lead = uint8_t(d[(*at)++]);
  int extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
  if (extra < 0) return 0xFFFFFFFF;
  uint32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
  for (int i = 0; i < extra; i++) {
    if (*at >= d.size() || (uint8_t(d[*at]) & 0xC0) != 0x80) return 0xFFFFFFFF;
    cp = cp << 6 | (uint8_t(d[(*at)++]) & 0x3F);
  }
  return cp;
}

static void ReadTablePsf2(const std::string &d, size_t at, Font *font) {
  for (int g = 0; g < font->glyphCount && at < d.size(); g++) {
    bool sequence = false;
    while (at < d.size()) {
      unsigned char c = uint8_t(d[at]);
      if (c == 0xFF) break;
      if (c == 0xFE) {
        sequence = true;
        at++;
        continue;
      }
      uint32_t cp = NextUtf8(d, &at);
      if (!sequence && cp != 0xFFFFFFFF) AddCodePoint(font, cp, g);
    }
    at++;
  }
}

static bool ParsePsf1(const std::string &d, Font *font) {
  unsigned mode = uint8_t(d[2]);
  font->width = 8;
  font->height = uint8_t(d[3]);
  font->glyphCount = (mode & 1) ? 512 : 256;
  size_t glyphBytes = size_t(font->height);
  if (font->height == 0 || d.size() < 4 + glyphBytes * size_t(font->glyphCount)) return false;
  UnpackGlyphs(d, 4, glyphBytes, font);
  if (mode & 6) ReadTablePsf1(d, 4 + glyphBytes * size_t(font->glyphCount), font);
  return true;
}

static bool ParsePsf2(const std::string &d, Font *font) {
  if (d.size() < 32) return false;
  uint32_t headerSize = Word(d, 8), flags = Word(d, 12), count = Word(d, 16), glyphBytes = Word(d, 20);
  uint32_t height = Word(d, 24), width = Word(d, 28);
  if (width == 0 || height == 0 || width > 64 || height > 128 || count == 0 || count > 65536 ||
      glyphBytes != (width + 7) / 8 * height || headerSize < 32 ||
      d.size() < uint64_t(headerSize) + uint64_t(glyphBytes) * count)
    return false;
  font->width = int(width);
  font->height = int(height);
  font->glyphCount = int(count);
  UnpackGlyphs(d, headerSize, glyphBytes, font);
  if (flags & 1) ReadTablePsf2(d, size_t(headerSize) + size_t(glyphBytes) * count, font);
  return true;
}

static uint32_t LookAlike(uint32_t cp) {
  switch (cp) {
    case 0x25BA:
      return 0x25B6;
    case 0x25C4:
      return 0x25C0;
    default:
      return cp;
  }
}

int GlyphOf(const Font &font, uint32_t cp) {
  for (uint32_t want : {cp, LookAlike(cp), uint32_t(0xFFFD), uint32_t('?')}) {
    auto it = font.unicode.find(want);
    if (it != font.unicode.end()) return it->second;
  }
  return 0;
}

// A font without a Unicode table is taken to be laid out in code page 437,
// as the VGA ROM font was.
static void MapCodePage(Font *font) {
  for (int b = 0; b < 256; b++) {
    if (font->unicode.empty())
      font->cp437[b] = b < font->glyphCount ? b : 0;
    else
      font->cp437[b] = GlyphOf(*font, cp437::kToUnicode[b]);
  }
}

bool Load(const char *path, Font *font, std::string *error) {
  std::string d;
  if (!ReadFile(path, &d, error)) return false;
  *font = Font{};
  bool ok = false;
  if (d.size() >= 4 && uint8_t(d[0]) == 0x36 && uint8_t(d[1]) == 0x04)
    ok = ParsePsf1(d, font);
  else if (d.size() >= 4 && Word(d, 0) == 0x864AB572)
    ok = ParsePsf2(d, font);
  if (!ok) {
    *font = Font{};
    *error = std::string("font ") + path + " is not a PSF font";
    return false;
  }
  MapCodePage(font);
  return true;
}

bool Merge(Font *font, const Font &more) {
  if (more.width != font->width || more.height != font->height) return false;
  for (const auto &[cp, glyph] : more.unicode) font->unicode.emplace(cp, glyph + font->glyphCount);
  font->pixels.insert(font->pixels.end(), more.pixels.begin(), more.pixels.end());
  font->glyphCount += more.glyphCount;
  MapCodePage(font);
  return true;
}

bool LoadDefault(Font *font, std::string *error) {
  Font more;
  if (!Load(kDefaultPaths[0], font, error) || !Load(kDefaultPaths[1], &more, error)) return false;
  if (!Merge(font, more)) {
    *error = std::string("fonts ") + kDefaultPaths[0] + " and " + kDefaultPaths[1] + " differ in size";
    return false;
  }
  return true;
}

}  // namespace font
