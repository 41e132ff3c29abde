// The headless console's record file (docs/headless.md), read into steps of
// records for WriteConsoleInputA.
#include "tests/win32/records.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/posix/cp437.h"

namespace {

bool ParseNumber(const std::string &text, unsigned long long *value) {
  if (text.empty() || text[0] == '-' || text[0] == '+') return false;
  errno = 0;
  char *end = nullptr;
  *value = std::strtoull(text.c_str(), &end, 0);
  bool octal_looking = text.size() > 1 && text[0] == '0' && text[1] != 'x' && text[1] != 'X';
  if (octal_looking) *value = std::strtoull(text.c_str(), &end, 10);
  return errno == 0 && *end == 0;
}

// One UTF-8 character as its code page 437 byte, or a 0xNN byte.
bool ParseChar(const std::string &text, CHAR *c) {
  if (text.size() == 4 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    unsigned long long v;
    if (!ParseNumber(text, &v) || v > 0xFF) return false;
    *c = CHAR(v);
    return true;
  }
  const unsigned char *s = reinterpret_cast<const unsigned char *>(text.data());
  size_t length = s[0] < 0x80 ? 1 : s[0] >= 0xF0 ? 4 : s[0] >= 0xE0 ? 3 : s[0] >= 0xC0 ? 2 : 0;
  if (length == 0 || length != text.size()) return false;
  uint32_t cp = length == 1 ? s[0] : s[0] & (0x7F >> length);
  for (size_t i = 1; i < length; i++) {
    if ((s[i] & 0xC0) != 0x80) return false;
    cp = cp << 6 | (s[i] & 0x3F);
  }
  int byte = cp437::FromUnicode(cp);
  if (byte < 0) return false;
  *c = CHAR(byte);
  return true;
}

// The NAME=VALUE fields after a record's fixed words.
struct Fields {
  std::vector<std::pair<std::string, std::string>> list;
  bool Take(const char *name, std::string *value) {
    for (auto &field : list)
      if (field.first == name) {
        *value = field.second;
        field.first.clear();
        return true;
      }
    return false;
  }
  bool Number(const char *name, unsigned long long max, DWORD *out, std::string *error) {
    std::string text;
    if (!Take(name, &text)) return true;
    unsigned long long v;
    if (!ParseNumber(text, &v) || v > max) {
      *error = std::string("bad ") + name + "=" + text;
      return false;
    }
    *out = DWORD(v);
    return true;
  }
  bool Leftover(std::string *error) const {
    for (const auto &field : list)
      if (!field.first.empty()) {
        *error = "unknown field " + field.first;
        return true;
      }
    return false;
  }
};

bool SplitFields(const std::vector<std::string> &words, size_t from, Fields *fields, std::string *error) {
  for (size_t i = from; i < words.size(); i++) {
    size_t eq = words[i].find('=');
    if (eq == std::string::npos) {
      *error = "expected NAME=VALUE, got " + words[i];
      return false;
    }
    std::string name = words[i].substr(0, eq);
    for (const auto &field : fields->list)
      if (field.first == name) {
        *error = "field " + name + " given twice";
        return false;
      }
    fields->list.emplace_back(name, words[i].substr(eq + 1));
  }
  return true;
}

bool ParseKey(const std::vector<std::string> &w, INPUT_RECORD *r, std::string *error) {
  unsigned long long vk;
  if (w.size() < 3 || (w[1] != "down" && w[1] != "up") || !ParseNumber(w[2], &vk) || vk > 0xFFFF) {
    *error = "expected key down|up VK";
    return false;
  }
  Fields fields;
  if (!SplitFields(w, 3, &fields, error)) return false;
  KEY_EVENT_RECORD &key = r->Event.KeyEvent;
  r->EventType = KEY_EVENT;
  key.bKeyDown = w[1] == "down";
  key.wVirtualKeyCode = WORD(vk);
  DWORD scan = 0, state = 0, repeat = 1;
  std::string c;
  if (fields.Take("char", &c) && !ParseChar(c, &key.uChar.AsciiChar)) {
    *error = "bad char=" + c;
    return false;
  }
  if (!fields.Number("scan", 0xFFFF, &scan, error) || !fields.Number("state", 0xFFFFFFFF, &state, error) ||
      !fields.Number("repeat", 0xFFFF, &repeat, error) || fields.Leftover(error))
    return false;
  key.wVirtualScanCode = WORD(scan);
  key.dwControlKeyState = state;
  key.wRepeatCount = WORD(repeat);
  return true;
}

bool ParseCoordWords(const std::vector<std::string> &w, const char *usage, COORD *at, std::string *error) {
  unsigned long long x, y;
  if (w.size() < 3 || !ParseNumber(w[1], &x) || !ParseNumber(w[2], &y) || x > 0x7FFF || y > 0x7FFF) {
    *error = std::string("expected ") + usage;
    return false;
  }
  *at = COORD{SHORT(x), SHORT(y)};
  return true;
}

bool ParseMouse(const std::vector<std::string> &w, INPUT_RECORD *r, std::string *error) {
  MOUSE_EVENT_RECORD &mouse = r->Event.MouseEvent;
  r->EventType = MOUSE_EVENT;
  Fields fields;
  DWORD buttons = 0, flags = 0, state = 0;
  if (!ParseCoordWords(w, "mouse X Y", &mouse.dwMousePosition, error) || !SplitFields(w, 3, &fields, error) ||
      !fields.Number("buttons", 0xFFFFFFFF, &buttons, error) ||
      !fields.Number("flags", 0xFFFFFFFF, &flags, error) ||
      !fields.Number("state", 0xFFFFFFFF, &state, error) || fields.Leftover(error))
    return false;
  mouse.dwButtonState = buttons;
  mouse.dwEventFlags = flags;
  mouse.dwControlKeyState = state;
  return true;
}

// One line: a record joins the last step, a wait starts a new one.
bool ParseLine(const std::string &line, InputScript *script, std::string *error) {
  std::vector<std::string> w;
  std::istringstream in(line);
  for (std::string word; in >> word;) {
    if (word[0] == '#') break;
    w.push_back(word);
  }
  if (w.empty()) return true;
  INPUT_RECORD r = {};
  unsigned long long n;
  const std::string &kind = w[0];
  if (kind == "wait") {
    if (w.size() != 2 || !ParseNumber(w[1], &n) || n > 0xFFFFFFFF) {
      *error = "expected wait MS";
      return false;
    }
    script->steps.push_back(InputStep{DWORD(n), {}});
    return true;
  }
  if (kind == "key") {
    if (!ParseKey(w, &r, error)) return false;
  } else if (kind == "mouse") {
    if (!ParseMouse(w, &r, error)) return false;
  } else if (kind == "focus") {
    if (w.size() != 2 || (w[1] != "0" && w[1] != "1")) {
      *error = "expected focus 0|1";
      return false;
    }
    r.EventType = FOCUS_EVENT;
    r.Event.FocusEvent.bSetFocus = w[1] == "1";
  } else if (kind == "size") {
    r.EventType = WINDOW_BUFFER_SIZE_EVENT;
    if (w.size() != 3 || !ParseCoordWords(w, "size COLS ROWS", &r.Event.WindowBufferSizeEvent.dwSize, error))
      return false;
  } else if (kind == "menu") {
    if (w.size() != 2 || !ParseNumber(w[1], &n) || n > 0xFFFFFFFF) {
      *error = "expected menu N";
      return false;
    }
    r.EventType = MENU_EVENT;
    r.Event.MenuEvent.dwCommandId = UINT(n);
  } else {
    *error = "unknown record " + kind;
    return false;
  }
  if (script->steps.empty()) script->steps.push_back(InputStep{});
  script->steps.back().records.push_back(r);
  return true;
}

}  // namespace

bool LoadInputScript(const char *path, InputScript *script, std::string *error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    *error = std::string("cannot read ") + path;
    return false;
  }
  script->steps.clear();
  std::string line;
  for (int number = 1; std::getline(file, line); number++) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string what;
    if (!ParseLine(line, script, &what)) {
      *error = std::string(path) + ":" + std::to_string(number) + ": " + what;
      return false;
    }
  }
  return true;
}

void InputFeeder::Start() {
  if (started_) return;
  started_ = true;
  due_ = GetTickCount64();
  if (!script_->steps.empty()) due_ += script_->steps[0].wait_ms;
  Feed();
}

void InputFeeder::Feed() {
  while (started_ && next_ < script_->steps.size() && GetTickCount64() >= due_) {
    const InputStep &step = script_->steps[next_];
    DWORD written = 0;
    if (!step.records.empty())
      WriteConsoleInputA(input_, step.records.data(), DWORD(step.records.size()), &written);
    if (++next_ < script_->steps.size()) due_ += script_->steps[next_].wait_ms;
  }
}

DWORD InputFeeder::NextDelay() const {
  if (!started_ || next_ >= script_->steps.size()) return INFINITE;
  ULONGLONG now = GetTickCount64();
  return now >= due_ ? 0 : DWORD(due_ - now);
}
