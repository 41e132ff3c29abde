// The run's error reports and their summary for the terminal.
#include "platform/posix/reports.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "platform/posix/model/model.h"

namespace reports {

namespace {

struct Kind {
  std::string text;
  uint64_t count = 0;
};

// A script that puts a counter into its error messages makes a new kind per
// frame; past this many kinds the rest are only counted.
constexpr size_t kMaxKinds = 1000;

std::vector<Kind> Kinds;
std::unordered_map<std::string, size_t> KindIndex;
uint64_t Others = 0;  // reports of kinds beyond kMaxKinds
uint64_t AllReports = 0;

constexpr std::string_view kRed = "\x1b[91m";  // SGR 91: bright red foreground
constexpr std::string_view kPlain = "\x1b[0m";

// The length of the UTF-8 sequence at `s`, 0 when it is malformed or a C1
// control (U+0080..U+009F), which a terminal would act on.
size_t Utf8Length(std::string_view s) {
  const auto b = static_cast<unsigned char>(s[0]);
  size_t n = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
  if (n == 0 || s.size() < n) return 0;
  for (size_t i = 1; i < n; i++)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0;
  if (b == 0xC2 && static_cast<unsigned char>(s[1]) < 0xA0) return 0;
  if (b == 0xE0 && static_cast<unsigned char>(s[1]) < 0xA0) return 0;   // overlong
  if (b == 0xF0 && static_cast<unsigned char>(s[1]) < 0x90) return 0;   // overlong
  if (b == 0xF4 && static_cast<unsigned char>(s[1]) >= 0x90) return 0;  // past U+10FFFF
  if (b == 0xED && static_cast<unsigned char>(s[1]) >= 0xA0) return 0;  // surrogates
  return n;
}

// One line of report text made safe to write, and how many columns it takes.
struct ShownLine {
  std::string bytes;
  int width = 0;
};

ShownLine Show(std::string_view line) {
  ShownLine shown;
  for (size_t i = 0; i < line.size();) {
    const auto b = static_cast<unsigned char>(line[i]);
    size_t n = b >= 0x80 ? Utf8Length(line.substr(i)) : (b >= 0x20 && b != 0x7F) || b == '\t' ? 1 : 0;
    if (n == 0) {
      shown.bytes += '?';
      i++;
    } else {
      shown.bytes.append(line.substr(i, n));
      i += n;
    }
    shown.width += b == '\t' ? 8 - shown.width % 8 : 1;
  }
  return shown;
}

std::string Grouped(uint64_t n) {
  std::string digits = std::to_string(n), text;
  for (size_t i = 0; i < digits.size(); i++) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

std::string CountLine(uint64_t count) {
  return count == 1 ? "(reported once)" : "(reported " + Grouped(count) + " times)";
}

std::vector<ShownLine> KindLines(const Kind &kind) {
  std::vector<ShownLine> lines;
  std::string_view text = kind.text;
  while (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  for (size_t start = 0;;) {
    size_t end = text.find('\n', start);
    lines.push_back(Show(text.substr(start, end == std::string_view::npos ? end : end - start)));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  lines.push_back(Show(CountLine(kind.count)));
  return lines;
}

int RowsOf(const ShownLine &line, int columns) { return std::max(1, (line.width + columns - 1) / columns); }

}  // namespace

void Keep(std::string_view text) {
  AllReports++;
  auto found = KindIndex.find(std::string(text));
  if (found != KindIndex.end()) {
    Kinds[found->second].count++;
    return;
  }
  if (Kinds.size() >= kMaxKinds) {
    Others++;
    return;
  }
  KindIndex.emplace(std::string(text), Kinds.size());
  Kinds.push_back({std::string(text), 1});
}

uint64_t Total() { return AllReports; }

std::string Summary(int columns, int rows, bool colour) {
  if (AllReports == 0) return {};
  columns = std::max(columns, 1);
  const int budget = std::max(rows - 1, 2);
  std::string out(colour ? kRed : "");
  int used = 0;
  uint64_t left = AllReports;
  size_t shownKinds = 0;
  for (const Kind &kind : Kinds) {
    // A kind that does not fit whole, after the first, goes into the last
    // line; the first shows as much as fits.
    std::vector<ShownLine> lines = KindLines(kind);
    int need = 0;
    for (const ShownLine &l : lines) need += RowsOf(l, columns);
    const bool more = shownKinds + 1 < Kinds.size() || Others > 0;
    if (shownKinds > 0 && used + need + (more ? 1 : 0) > budget) break;
    bool cut = false;
    for (size_t i = 0; i < lines.size(); i++) {
      const bool last = i + 1 == lines.size();
      cut = cut || (!last && used + RowsOf(lines[i], columns) + 1 + (more ? 1 : 0) > budget);
      if (cut && !last) continue;
      used += RowsOf(lines[i], columns);
      out += lines[i].bytes + "\r\n";
    }
    shownKinds++;
    left -= kind.count;
  }
  if (left > 0)
    out += "(and " + Grouped(left) + (left == 1 ? " other report" : " other reports") +
           "; CELLUA_DEBUG=FILE keeps them all)\r\n";
  if (colour) out += kPlain;
  return out;
}

void Clear() {
  Kinds.clear();
  KindIndex.clear();
  Others = 0;
  AllReports = 0;
}

}  // namespace reports

void KeepErrorReport(const char *text) {
  reports::Keep(text ? text : "");
  model::FrontendReportKept();
}
