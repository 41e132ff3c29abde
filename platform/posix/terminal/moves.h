// The ways the renderer can move the terminal cursor. Each returns what it
// costs in bytes and, given `out`, appends its bytes; one that cannot make
// the move costs kCannot. The renderer's MoveTo combines a row move with a
// column move, or takes the absolute move, whichever is cheapest.
//
// The costs are the ones the renderer has always compared (the absolute
// move is charged one byte over its length, so that a relative move wins a
// tie); a change in any of them changes the bytes every present writes.
#pragma once

#include <cstdint>
#include <string>

#include "platform/posix/terminal/render.h"

namespace render::moves {

// From the cursor where the terminal has it to (x, y). While a wrap is
// pending the cursor's column is not known, only its row.
struct Move {
  int fromX = 0, fromY = 0;
  int x = 0, y = 0;
  bool columnKnown = true;
};

constexpr int kCannot = 1 << 20;

// CUP: straight to (x, y), from anywhere.
int Absolute(const Move &m, std::string *out);

// Between rows, keeping the column.
int LineFeeds(const Move &m, std::string *out);    // LF per row down (raw output adds no CR)
int RowsDown(const Move &m, std::string *out);     // CUD
int RowsUp(const Move &m, std::string *out);       // CUU
int RowAbsolute(const Move &m, std::string *out);  // VPA

// Within the row, keeping the row.
int CarriageReturn(const Move &m, std::string *out);   // CR, to column 0
int ColumnAbsolute(const Move &m, std::string *out);   // CHA
int ColumnsRight(const Move &m, std::string *out);     // CUF
int Backspaces(const Move &m, std::string *out);       // BS per column left
int ColumnsLeft(const Move &m, std::string *out);      // CUB
int ReturnThenRight(const Move &m, std::string *out);  // CR, then CUF

// Rightwards by writing again the glyphs the terminal already shows between
// the cursor and x (front grid of `s`), possible only where the pen shows
// each of them as it is (`colour`: the resolved colour of each attribute
// index). Stops counting once past `limit` and then costs more than it.
int Overwrite(const Screen &s, const uint32_t colour[16], const Move &m, int limit, std::string *out);

}  // namespace render::moves
