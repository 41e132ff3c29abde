// Code page 437: the console's single-byte characters and the Unicode glyphs
// a terminal shows for them.
#pragma once

#include <cstdint>

namespace cp437 {

// The glyph of each byte. 0x00 shows as a space; 0x01..0x1F and 0x7F have
// their pictures (smileys, arrows, the house), never control codes.
extern const uint16_t kToUnicode[256];

// Writes the UTF-8 form of byte `b`'s glyph into `out` (1 to 3 bytes) and
// returns its length. `out` needs room for 4 bytes.
int GlyphUtf8(unsigned char b, char *out);

// The byte whose glyph or character is code point `cp`, or -1 when code page
// 437 has none. Code points below 0x80 map to themselves.
int FromUnicode(uint32_t cp);

}  // namespace cp437
