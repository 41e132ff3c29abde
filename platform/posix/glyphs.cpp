#include "platform/posix/glyphs.h"

#include "platform/posix/cp437.h"
#include "platform/posix/unicode.h"

namespace glyphs {

static constexpr WORD kLeading = COMMON_LVB_LEADING_BYTE;
static constexpr WORD kTrailing = COMMON_LVB_TRAILING_BYTE;
static constexpr uint32_t kDottedCircle = 0x25CC;

static bool High(WCHAR c) { return c >= 0xD800 && c <= 0xDBFF; }
static bool Low(WCHAR c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The wide character whose halves are cells x and x + 1, or 0.
static uint32_t WidePair(const CHAR_INFO *row, int count, int x) {
  if (x < 0 || x + 1 >= count) return 0;
  const CHAR_INFO &lead = row[x], &trail = row[x + 1];
  if (!(lead.Attributes & kLeading) || !(trail.Attributes & kTrailing)) return 0;
  WCHAR a = lead.Char.UnicodeChar, b = trail.Char.UnicodeChar;
  uint32_t cp = a;
  if (High(a) && Low(b))
    cp = 0x10000 + ((uint32_t(a) - 0xD800) << 10) + (b - 0xDC00);
  else if (a != b)
    return 0;
  return unicode::CellWidth(cp) == 2 ? cp : 0;
}

Glyph CellGlyph(const CHAR_INFO *row, int count, int x, bool utf8) {
  const CHAR_INFO &cell = row[x];
  if (!utf8) return {cp437::kToUnicode[(unsigned char)cell.Char.AsciiChar], 0, 1};
  if (WidePair(row, count, x - 1)) return {0, 0, 0};
  if (uint32_t wide = WidePair(row, count, x)) return {wide, 0, 2};
  WCHAR c = cell.Char.UnicodeChar;
  if (c < 0x20 || c == 0x7F) return {cp437::kToUnicode[c], 0, 1};
  if (High(c) || Low(c) || unicode::CellWidth(c) == 2) return {' ', 0, 1};
  if (unicode::Combining(c)) return {c, kDottedCircle, 1};
  return {c, 0, 1};
}

}  // namespace glyphs
