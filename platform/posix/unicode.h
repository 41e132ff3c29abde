// UTF-8 and the cells Unicode characters take: what the console model needs
// under code page 65001 and what every front end needs to show its cells.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace unicode {

constexpr uint32_t kReplacement = 0xFFFD;

// Decodes one character from `text` (`length` bytes, at least 1): returns its
// code point and sets `*used` to the bytes it took. A byte that starts no
// valid sequence (a stray continuation, an overlong form, a surrogate, a
// truncated sequence) gives U+FFFD and takes one byte; a sequence that is
// only cut short by the end of `text` sets `*incomplete` when given.
uint32_t Decode(const char *text, size_t length, size_t *used, bool *incomplete = nullptr);

// Appends the UTF-8 form of `cp` (U+FFFD for a surrogate or beyond U+10FFFF).
void Append(std::string &out, uint32_t cp);

// Writes the UTF-8 form of `cp` into `out` (room for 4 bytes); returns its
// length.
int Encode(uint32_t cp, char *out);

// How many cells a character takes on a console: 2 for the wide and
// fullwidth characters of East Asian scripts and the wide emoji, else 1.
int CellWidth(uint32_t cp);

// Whether `cp` draws nothing of its own on a terminal (a combining mark, a
// zero-width or bidirectional format character), so that a cell holding it
// alone must show something else.
bool Combining(uint32_t cp);

}  // namespace unicode
