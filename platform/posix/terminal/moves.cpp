#include "platform/posix/terminal/moves.h"

#include "platform/posix/terminal/shown.h"

namespace render::moves {

int Absolute(const Move &m, std::string *out) {
  if (out) {
    *out += "\x1b[";
    if (m.x != 0 || m.y != 0) Num(*out, m.y + 1);
    if (m.x != 0) *out += ';', Num(*out, m.x + 1);
    *out += 'H';
  }
  return m.y == 0 && m.x == 0 ? 3 : 4 + Digits(m.y + 1) + (m.x == 0 ? 0 : 1 + Digits(m.x + 1));
}

int LineFeeds(const Move &m, std::string *out) {
  int rows = m.y - m.fromY;
  if (rows <= 0) return kCannot;
  if (out) out->append(size_t(rows), '\n');
  return rows;
}

int RowsDown(const Move &m, std::string *out) {
  int rows = m.y - m.fromY;
  if (rows <= 0) return kCannot;
  if (out) CsiN(*out, rows, 'B');
  return CsiCost(rows);
}

int RowsUp(const Move &m, std::string *out) {
  int rows = m.fromY - m.y;
  if (rows <= 0) return kCannot;
  if (out) CsiN(*out, rows, 'A');
  return CsiCost(rows);
}

int RowAbsolute(const Move &m, std::string *out) {
  if (m.y == m.fromY) return kCannot;
  if (out) CsiN(*out, m.y + 1, 'd');
  return 3 + Digits(m.y + 1);
}

int CarriageReturn(const Move &m, std::string *out) {
  if (m.x != 0) return kCannot;
  if (out) *out += '\r';
  return 1;
}

int ColumnAbsolute(const Move &m, std::string *out) {
  if (out) CsiN(*out, m.x + 1, 'G');
  return 3 + (m.x == 0 ? 0 : Digits(m.x + 1));
}

int ColumnsRight(const Move &m, std::string *out) {
  if (!m.columnKnown || m.x <= m.fromX) return kCannot;
  if (out) CsiN(*out, m.x - m.fromX, 'C');
  return CsiCost(m.x - m.fromX);
}

int Backspaces(const Move &m, std::string *out) {
  if (!m.columnKnown || m.x >= m.fromX) return kCannot;
  if (out) out->append(size_t(m.fromX - m.x), '\b');
  return m.fromX - m.x;
}

int ColumnsLeft(const Move &m, std::string *out) {
  if (!m.columnKnown || m.x >= m.fromX) return kCannot;
  if (out) CsiN(*out, m.fromX - m.x, 'D');
  return CsiCost(m.fromX - m.x);
}

int ReturnThenRight(const Move &m, std::string *out) {
  if (m.x <= 0) return kCannot;
  if (out) *out += '\r', CsiN(*out, m.x, 'C');
  return 1 + CsiCost(m.x);
}

int Overwrite(const Screen &s, const uint32_t colour[16], const Move &m, int limit, std::string *out) {
  // Under UTF-8 a cell's glyph depends on its neighbours: no rewriting.
  if (!m.columnKnown || m.x <= m.fromX || s.unicode) return kCannot;
  const uint32_t *row = &s.front[size_t(m.y) * size_t(s.width)];
  int cost = 0;
  for (int x = m.fromX; x < m.x && cost <= limit; x++) {
    if (!PenShows(s, colour, row[x])) return kCannot;
    cost += Glyphs()[row[x] & 0xFF].len;
  }
  if (out && cost <= limit)
    for (int x = m.fromX; x < m.x; x++) {
      const GlyphBytes &g = Glyphs()[row[x] & 0xFF];
      out->append(g.bytes, g.len);
    }
  return cost;
}

}  // namespace render::moves
