// What the renderer's parts share: a cell as the terminal shows it (packed
// as glyph character | attribute bits << 16), the UTF-8 bytes of each glyph, and
// the writers of numbers and CSI sequences.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "platform/posix/terminal/render.h"

namespace render {

struct GlyphBytes {
  uint8_t len;
  char bytes[3];
};

// The UTF-8 bytes of each code page 437 glyph, by byte.
const GlyphBytes *Glyphs();

constexpr uint32_t kAttrMask = 0xC0FF;  // colours, reverse video, underscore
constexpr uint32_t kUnderlineBit = uint32_t(COMMON_LVB_UNDERSCORE) << 16;
constexpr uint32_t kReverseBit = uint32_t(COMMON_LVB_REVERSE_VIDEO) << 16;

// A cell as the terminal shows it. A blank (space or zero byte, no reverse
// or underscore) shows only its background, so its foreground is dropped.
inline uint32_t Shown(const CHAR_INFO &c) {
  uint32_t ch = uint8_t(c.Char.AsciiChar);
  uint32_t a = c.Attributes & kAttrMask;
  if ((ch == 0 || ch == ' ') && !(a & 0xC000)) return ' ' | (a & 0xF0) << 16;
  return ch | a << 16;
}

// Under code page 65001 a cell shows its UTF-16 character, and the halves
// of a wide character are kept apart by their markers (bits 24 and 25).
inline uint32_t ShownUnicode(const CHAR_INFO &c) {
  uint32_t ch = c.Char.UnicodeChar;
  uint32_t a = c.Attributes & (kAttrMask | COMMON_LVB_LEADING_BYTE | COMMON_LVB_TRAILING_BYTE);
  if ((ch == 0 || ch == ' ') && !(a & 0xC300)) return ' ' | (a & 0xF0) << 16;
  return ch | a << 16;
}

// Cell x of a row as the terminal shows it. Under UTF-8 a half of a wide
// character without its other half shows as a blank.
uint32_t ShownUnicodeAt(const CHAR_INFO *row, int width, int x);
inline uint32_t ShownAt(const Screen &s, const CHAR_INFO *row, int width, int x) {
  return s.unicode ? ShownUnicodeAt(row, width, x) : Shown(row[x]);
}

inline bool IsBlank(uint32_t w) { return (w & (kUnderlineBit | kReverseBit | 0xFFFF)) == ' '; }
inline int FgIndex(uint32_t w) { return (w >> 16) & 15; }
inline int BgIndex(uint32_t w) { return (w >> 20) & 15; }
inline uint8_t Flags(uint32_t w) {
  return uint8_t(((w & kUnderlineBit) ? kUnderline : 0) | ((w & kReverseBit) ? kReverse : 0));
}
inline uint16_t ColoursUsed(uint32_t w) {
  return uint16_t((1u << BgIndex(w)) | (IsBlank(w) ? 0u : 1u << FgIndex(w)));
}

// Whether shown cell `w` can be written again with the terminal's pen as it
// is; `colour` holds the resolved colour of each attribute index.
inline bool PenShows(const Screen &s, const uint32_t colour[16], uint32_t w) {
  if (w == kUnknown || !s.penKnown) return false;
  if (IsBlank(w)) return s.penFlags == 0 && s.penBg == colour[BgIndex(w)];
  return s.penFlags == Flags(w) && s.penBg == colour[BgIndex(w)] && s.penFg == colour[FgIndex(w)];
}

inline void Num(std::string &out, int n) {
  char buf[12];
  int i = sizeof buf;
  do {
    buf[--i] = char('0' + n % 10);
    n /= 10;
  } while (n > 0);
  out.append(buf + i, sizeof buf - size_t(i));
}

inline int Digits(int n) { return n < 10 ? 1 : n < 100 ? 2 : n < 1000 ? 3 : n < 10000 ? 4 : 5; }

// The cost and the bytes of "CSI n X", where n = 1 is left out.
inline int CsiCost(int n) { return 3 + (n == 1 ? 0 : Digits(n)); }
inline void CsiN(std::string &out, int n, char final) {
  out += "\x1b[";
  if (n != 1) Num(out, n);
  out += final;
}

}  // namespace render
