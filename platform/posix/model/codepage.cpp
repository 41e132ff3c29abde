// The console's code page and the conversions of the A functions: text in
// the code page to the characters cells hold and back. Under code page 437
// a cell holds the byte itself; under 65001 (UTF-8) it holds a UTF-16 code
// unit, a wide character taking two cells marked as its leading and
// trailing halves, as a Windows console keeps them.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/posix/model/model.h"
#include "platform/posix/unicode.h"

namespace model {

static UINT ActiveCodePage = kCodePage437;

UINT CodePage() { return ActiveCodePage; }
void SetCodePage(UINT codePage) { ActiveCodePage = codePage; }

void ChooseCodePage() {
  const char *text = getenv("CELLUA_CODEPAGE");
  if (!text || !*text || strcmp(text, "437") == 0) return SetCodePage(kCodePage437);
  if (strcmp(text, "65001") == 0) return SetCodePage(kCodePageUtf8);
  fprintf(stderr, "cellua: the code page must be 437 or 65001 (got '%s')\n", text);
  exit(1);
}

int CellsOfCharacter(uint32_t cp, CellChar *out) {
  int width = unicode::CellWidth(cp);
  if (width == 1) {
    out[0] = {WCHAR(cp > 0xFFFF ? unicode::kReplacement : cp), 0};
    return 1;
  }
  WCHAR lead = WCHAR(cp), trail = WCHAR(cp);
  if (cp > 0xFFFF) {
    lead = WCHAR(0xD800 + ((cp - 0x10000) >> 10));
    trail = WCHAR(0xDC00 + ((cp - 0x10000) & 0x3FF));
  }
  out[0] = {lead, COMMON_LVB_LEADING_BYTE};
  out[1] = {trail, COMMON_LVB_TRAILING_BYTE};
  return 2;
}

size_t DecodeText(const char *text, size_t length, std::vector<CellChar> *cells, std::string *pending) {
  if (CodePage() != kCodePageUtf8) {
    for (size_t i = 0; i < length; i++) cells->push_back({WCHAR((unsigned char)text[i]), 0});
    return length;
  }
  std::string joined;
  if (pending && !pending->empty()) {
    joined = *pending + std::string(text, length);
    pending->clear();
    text = joined.data();
    length = joined.size();
  }
  size_t i = 0;
  while (i < length) {
    size_t used;
    bool incomplete;
    uint32_t cp = unicode::Decode(text + i, length - i, &used, &incomplete);
    if (incomplete && pending) {
      pending->assign(text + i, length - i);  // completed by the next write
      break;
    }
    CellChar two[2];
    int n = CellsOfCharacter(cp, two);
    cells->insert(cells->end(), two, two + n);
    i += used;
  }
  return i;
}

WCHAR CellFromByte(CHAR c) {
  unsigned char b = (unsigned char)c;
  if (CodePage() == kCodePageUtf8 && b >= 0x80) return WCHAR(unicode::kReplacement);
  return b;
}

CHAR ByteFromCell(const CHAR_INFO &cell) {
  if (CodePage() != kCodePageUtf8) return cell.Char.AsciiChar;
  return cell.Char.UnicodeChar < 0x80 ? CHAR(cell.Char.UnicodeChar) : '?';
}

uint32_t CellCharacter(const CHAR_INFO *cells, size_t count, size_t i) {
  WCHAR c = cells[i].Char.UnicodeChar;
  if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count) {
    WCHAR low = cells[i + 1].Char.UnicodeChar;
    if (low >= 0xDC00 && low <= 0xDFFF) return 0x10000 + ((uint32_t(c) - 0xD800) << 10) + (low - 0xDC00);
  }
  if (c >= 0xD800 && c <= 0xDFFF) return unicode::kReplacement;
  return c;
}

size_t EncodeCells(const CHAR_INFO *cells, size_t count, char *out, size_t capacity, size_t *taken) {
  if (CodePage() != kCodePageUtf8) {
    size_t n = std::min(count, capacity);
    for (size_t i = 0; i < n; i++) out[i] = cells[i].Char.AsciiChar;
    *taken = n;
    return n;
  }
  size_t written = 0, i = 0;
  for (; i < count; i++) {
    if (cells[i].Attributes & COMMON_LVB_TRAILING_BYTE) continue;  // the other half of a wide character
    char bytes[4];
    size_t n = size_t(unicode::Encode(CellCharacter(cells, count, i), bytes));
    if (written + n > capacity) break;
    memcpy(out + written, bytes, n);
    written += n;
  }
  *taken = i;
  return written;
}

void AppendCharacter(std::string &out, uint32_t cp) {
  if (CodePage() == kCodePageUtf8)
    unicode::Append(out, cp);
  else
    out += char(cp);
}

}  // namespace model
