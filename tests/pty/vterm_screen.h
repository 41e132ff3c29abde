// A terminal emulator for tests: libvterm's screen with what the tests read
// from it (glyphs, colours, cursor, title, alternate screen, palette slots
// redefined through OSC 4, modes set and reset).
#pragma once

#include <vterm.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class VtScreen {
 public:
  VtScreen(int cols, int rows) : cols_(cols), rows_(rows) {
    vt_ = vterm_new(rows, cols);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    state_ = vterm_obtain_state(vt_);
    static const VTermScreenCallbacks callbacks = {nullptr, nullptr, nullptr, &SetTermProp,
                                                   nullptr, nullptr, nullptr, nullptr};
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    static const VTermParserCallbacks fallbacks = {nullptr, nullptr, nullptr, &Csi, &Osc, nullptr, nullptr};
    vterm_screen_set_unrecognised_fallbacks(screen_, &fallbacks, this);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
  }
  ~VtScreen() { vterm_free(vt_); }
  VtScreen(const VtScreen &) = delete;
  VtScreen &operator=(const VtScreen &) = delete;

  void Feed(std::string_view bytes) {
    if (!bytes.empty()) vterm_input_write(vt_, bytes.data(), bytes.size());
  }

  void Resize(int cols, int rows) {
    cols_ = cols, rows_ = rows;
    vterm_set_size(vt_, rows, cols);
  }

  // What the emulator answers (to device queries, for example), to be sent
  // back to the program.
  std::string TakeReplies() {
    std::string replies;
    char buf[256];
    while (size_t n = vterm_output_read(vt_, buf, sizeof buf)) replies.append(buf, n);
    for (int index : asked_)
      replies += PaletteAnswer(index, slots.count(index) ? slots[index] : DefaultSlot(index));
    asked_.clear();
    replies += replies_;
    replies_.clear();
    return replies;
  }

  int cols() const { return cols_; }
  int rows() const { return rows_; }

  VTermScreenCell Cell(int x, int y) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{y, x}, &cell);
    return cell;
  }

  // The code point shown at (x, y); an empty cell shows a space.
  uint32_t Char(int x, int y) const {
    uint32_t c = Cell(x, y).chars[0];
    return c == 0 ? 0x20 : c;
  }

  // The whole screen as text, one line per row.
  std::string Text() const {
    std::string s;
    for (int y = 0; y < rows_; y++) s += Row(y) + "\n";
    return s;
  }

  // Row `y` as UTF-8 text, trailing spaces kept.
  std::string Row(int y) const {
    std::string s;
    for (int x = 0; x < cols_; x++) {
      uint32_t c = Char(x, y);
      if (c < 0x80) {
        s += char(c);
      } else if (c < 0x800) {
        s += char(0xC0 | (c >> 6)), s += char(0x80 | (c & 0x3F));
      } else {
        s += char(0xE0 | (c >> 12)), s += char(0x80 | ((c >> 6) & 0x3F)), s += char(0x80 | (c & 0x3F));
      }
    }
    return s;
  }

  VTermPos Cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(state_, &pos);
    return pos;
  }

  // Whether the graphic rendition is the terminal's default again.
  bool PenIsDefault() const {
    VTermValue v{};
    vterm_state_get_penattr(state_, VTERM_ATTR_REVERSE, &v);
    if (v.boolean) return false;
    vterm_state_get_penattr(state_, VTERM_ATTR_UNDERLINE, &v);
    if (v.number) return false;
    vterm_state_get_penattr(state_, VTERM_ATTR_FOREGROUND, &v);
    if (!VTERM_COLOR_IS_DEFAULT_FG(&v.color)) return false;
    vterm_state_get_penattr(state_, VTERM_ATTR_BACKGROUND, &v);
    return VTERM_COLOR_IS_DEFAULT_BG(&v.color);
  }

  bool cursorVisible = true;
  bool cursorBlink = false;
  int cursorShape = VTERM_PROP_CURSORSHAPE_BLOCK;
  bool altScreen = false;
  std::string title;
  int titleDepth = 0;             // titles pushed (CSI 22 t) and not yet popped
  std::map<int, uint32_t> slots;  // palette slot -> 0xRRGGBB redefined by OSC 4
  std::set<int> privateModes;     // DEC private modes set (CSI ? n h) that libvterm does not track
  int oscCount = 0;
  int queries = 0;             // palette slots asked for
  bool answersPalette = true;  // false: a terminal that ignores the queries
  // A terminal that works through what it read in one batch and answers the
  // palette queries after it: with the colours the whole batch left.
  bool answersAfterBatch = false;

 private:
  static int SetTermProp(VTermProp prop, VTermValue *val, void *user) {
    auto *self = static_cast<VtScreen *>(user);
    switch (prop) {
      case VTERM_PROP_CURSORVISIBLE:
        self->cursorVisible = val->boolean;
        break;
      case VTERM_PROP_CURSORBLINK:
        self->cursorBlink = val->boolean;
        break;
      case VTERM_PROP_CURSORSHAPE:
        self->cursorShape = val->number;
        break;
      case VTERM_PROP_ALTSCREEN:
        self->altScreen = val->boolean;
        break;
      case VTERM_PROP_TITLE:
        self->title = val->string ? val->string : "";
        break;
      default:
        break;
    }
    return 1;
  }

  static int Csi(const char *leader, const long args[], int argcount, const char *, char command,
                 void *user) {
    auto *self = static_cast<VtScreen *>(user);
    if (leader && leader[0] == '?' && (command == 'h' || command == 'l')) {
      for (int i = 0; i < argcount; i++) {
        int mode = int(CSI_ARG(args[i]));
        if (command == 'h')
          self->privateModes.insert(mode);
        else
          self->privateModes.erase(mode);
      }
      return 1;
    }
    if (!leader && command == 't' && argcount >= 1) {
      if (CSI_ARG(args[0]) == 22) self->titleDepth++;
      if (CSI_ARG(args[0]) == 23) self->titleDepth--;
      return 1;
    }
    return 0;
  }

  // The colour this terminal reports for palette slot i when asked: xterm's
  // default palette.
  static uint32_t DefaultSlot(int i) {
    static const uint32_t kXterm[16] = {0x000000, 0xcd0000, 0x00cd00, 0xcdcd00, 0x0000ee, 0xcd00cd,
                                        0x00cdcd, 0xe5e5e5, 0x7f7f7f, 0xff0000, 0x00ff00, 0xffff00,
                                        0x5c5cff, 0xff00ff, 0x00ffff, 0xffffff};
    return i >= 0 && i < 16 ? kXterm[i] : 0;
  }

  // OSC 4 ; i ; colour [; i ; colour]... (rgb:rr/gg/bb or #rrggbb; ? asks
  // for the slot and is answered) and OSC 104 [; i]... A slot set back to
  // the colour it had is no longer counted as redefined.
  static int Osc(const char *command, size_t len, void *user) {
    auto *self = static_cast<VtScreen *>(user);
    self->oscCount++;
    std::string s(command, len);
    if (s.rfind("4;", 0) == 0) {
      size_t pos = 2;
      while (pos < s.size()) {
        size_t semi = s.find(';', pos);
        if (semi == std::string::npos) return 0;
        int index = atoi(s.c_str() + pos);
        size_t end = s.find(';', semi + 1);
        std::string colour =
            s.substr(semi + 1, end == std::string::npos ? std::string::npos : end - semi - 1);
        unsigned r, g, b;
        if (colour == "?" && !self->answersPalette) {
          self->queries++;
        } else if (colour == "?") {
          if (self->answersAfterBatch)
            self->asked_.push_back(index);
          else
            self->replies_ += PaletteAnswer(index, DefaultSlot(index));
          self->queries++;
        } else if (sscanf(colour.c_str(), "rgb:%2x/%2x/%2x", &r, &g, &b) == 3 ||
                   sscanf(colour.c_str(), "#%2x%2x%2x", &r, &g, &b) == 3) {
          self->slots[index] = r << 16 | g << 8 | b;
          if (self->slots[index] == DefaultSlot(index)) self->slots.erase(index);
        } else {
          return 0;
        }
        if (end == std::string::npos) break;
        pos = end + 1;
      }
      return 1;
    }
    if (s == "104") {
      self->slots.clear();
      return 1;
    }
    if (s.rfind("104;", 0) == 0) {
      for (size_t pos = 4; pos < s.size();) {
        self->slots.erase(atoi(s.c_str() + pos));
        size_t semi = s.find(';', pos);
        if (semi == std::string::npos) break;
        pos = semi + 1;
      }
      return 1;
    }
    return 0;
  }

  static std::string PaletteAnswer(int index, uint32_t c) {
    char reply[64];
    snprintf(reply, sizeof reply, "\x1b]4;%d;rgb:%04x/%04x/%04x\x1b\\", index, (c >> 16) * 0x101,
             ((c >> 8) & 0xFF) * 0x101, (c & 0xFF) * 0x101);
    return reply;
  }

  std::string replies_;     // answers to palette queries, not yet taken
  std::vector<int> asked_;  // slots asked for, answered by TakeReplies
  VTerm *vt_;
  VTermScreen *screen_;
  VTermState *state_;
  int cols_, rows_;
};
