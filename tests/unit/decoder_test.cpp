// The terminal input decoder: byte sequences and the records they give, one
// table per family of sequences.
#include "platform/posix/terminal/decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Records are compared as text, one line each. A key-down immediately
// followed by the identical key-up shows as one "tap".
std::string ShowKey(const char *kind, const KEY_EVENT_RECORD &k) {
  unsigned char ch = static_cast<unsigned char>(k.uChar.AsciiChar);
  char chText[8];
  if (ch >= 0x20 && ch < 0x7F)
    snprintf(chText, sizeof chText, "'%c'", ch);
  else
    snprintf(chText, sizeof chText, "\\x%02x", ch);
  char line[96];
  snprintf(line, sizeof line, "%s %02x %02x %s %x", kind, unsigned(k.wVirtualKeyCode),
           unsigned(k.wVirtualScanCode), chText, unsigned(k.dwControlKeyState));
  std::string text = line;
  if (k.wRepeatCount != 1) text += " x" + std::to_string(k.wRepeatCount);
  return text;
}

bool SameKeyUp(const INPUT_RECORD &down, const INPUT_RECORD &up) {
  if (down.EventType != KEY_EVENT || up.EventType != KEY_EVENT) return false;
  const KEY_EVENT_RECORD &a = down.Event.KeyEvent, &b = up.Event.KeyEvent;
  return a.bKeyDown && !b.bKeyDown && a.wRepeatCount == b.wRepeatCount &&
         a.wVirtualKeyCode == b.wVirtualKeyCode && a.wVirtualScanCode == b.wVirtualScanCode &&
         a.uChar.AsciiChar == b.uChar.AsciiChar && a.dwControlKeyState == b.dwControlKeyState;
}

std::vector<std::string> Show(const std::vector<INPUT_RECORD> &records) {
  std::vector<std::string> lines;
  for (size_t i = 0; i < records.size(); i++) {
    const INPUT_RECORD &r = records[i];
    char line[96];
    switch (r.EventType) {
      case KEY_EVENT:
        if (i + 1 < records.size() && SameKeyUp(r, records[i + 1])) {
          lines.push_back(ShowKey("tap", r.Event.KeyEvent));
          i++;
        } else {
          lines.push_back(ShowKey(r.Event.KeyEvent.bKeyDown ? "down" : "up", r.Event.KeyEvent));
        }
        break;
      case MOUSE_EVENT: {
        const MOUSE_EVENT_RECORD &m = r.Event.MouseEvent;
        snprintf(line, sizeof line, "mouse %d,%d b=%x st=%x fl=%x", m.dwMousePosition.X, m.dwMousePosition.Y,
                 unsigned(m.dwButtonState), unsigned(m.dwControlKeyState), unsigned(m.dwEventFlags));
        lines.push_back(line);
        break;
      }
      case FOCUS_EVENT:
        lines.push_back(r.Event.FocusEvent.bSetFocus ? "focus on" : "focus off");
        break;
      default:
        lines.push_back("type " + std::to_string(r.EventType));
    }
  }
  return lines;
}

std::string Key(const char *kind, WORD vk, WORD scan, unsigned char ch, DWORD state) {
  KEY_EVENT_RECORD k{};
  k.wRepeatCount = 1;
  k.wVirtualKeyCode = vk;
  k.wVirtualScanCode = scan;
  k.uChar.AsciiChar = static_cast<CHAR>(ch);
  k.dwControlKeyState = state;
  return ShowKey(kind, k);
}
std::string Tap(WORD vk, WORD scan, unsigned char ch, DWORD state = 0) {
  return Key("tap", vk, scan, ch, state);
}
std::string Down(WORD vk, WORD scan, unsigned char ch, DWORD state = 0) {
  return Key("down", vk, scan, ch, state);
}
std::string Up(WORD vk, WORD scan, unsigned char ch, DWORD state = 0) {
  return Key("up", vk, scan, ch, state);
}

std::string Mouse(int x, int y, DWORD buttons, DWORD flags, DWORD state = 0) {
  char line[96];
  snprintf(line, sizeof line, "mouse %d,%d b=%x st=%x fl=%x", x, y, unsigned(buttons), unsigned(state),
           unsigned(flags));
  return line;
}

constexpr DWORD kShift = SHIFT_PRESSED;
constexpr DWORD kCtrl = LEFT_CTRL_PRESSED;
constexpr DWORD kAlt = LEFT_ALT_PRESSED;
constexpr DWORD kEnh = ENHANCED_KEY;

// Bytes arriving at a time (milliseconds).
struct Chunk {
  uint64_t at;
  std::string bytes;
};

struct Case {
  const char *name;
  std::vector<Chunk> input;
  std::vector<std::string> want;
};

// Feeds the chunks in order, then lets every timeout pass. Taps are merged
// within the records of one call, so a real release sent in a later chunk
// shows as "up".
std::vector<std::string> Decode(const std::vector<Chunk> &input, int kittyFlags = 0, COORD origin = {0, 0},
                                decoder::Terminal terminal = decoder::Terminal::kOther) {
  decoder::Decoder d;
  d.SetKittyFlags(kittyFlags);
  d.SetTerminal(terminal);
  d.SetWindowOrigin(origin);
  std::vector<std::string> lines;
  std::vector<INPUT_RECORD> out;
  auto take = [&] {
    for (const std::string &line : Show(out)) lines.push_back(line);
    out.clear();
  };
  uint64_t last = 0;
  for (const Chunk &c : input) {
    d.Feed(c.bytes, c.at, out);
    take();
    last = c.at;
  }
  d.Tick(last + 1000, out);
  take();
  return lines;
}

void RunTable(const std::vector<Case> &cases, int kittyFlags = 0, COORD origin = {0, 0},
              decoder::Terminal terminal = decoder::Terminal::kOther) {
  for (const Case &c : cases) EXPECT_EQ(Decode(c.input, kittyFlags, origin, terminal), c.want) << c.name;
}

TEST(Decoder, TextKeys) {
  RunTable({
      {"lower letter", {{0, "a"}}, {Tap('A', 0x1E, 'a')}},
      {"capital letter", {{0, "Z"}}, {Tap('Z', 0x2C, 'Z', kShift)}},
      {"digit", {{0, "1"}}, {Tap('1', 0x02, '1')}},
      {"shifted digit", {{0, ")"}}, {Tap('0', 0x0B, ')', kShift)}},
      {"space", {{0, " "}}, {Tap(VK_SPACE, 0x39, ' ')}},
      {"symbols",
       {{0, "/?`~"}},
       {Tap(VK_OEM_2, 0x35, '/'), Tap(VK_OEM_2, 0x35, '?', kShift), Tap(VK_OEM_3, 0x29, '`'),
        Tap(VK_OEM_3, 0x29, '~', kShift)}},
      {"brackets and quotes",
       {{0, "[}'\""}},
       {Tap(VK_OEM_4, 0x1A, '['), Tap(VK_OEM_6, 0x1B, '}', kShift), Tap(VK_OEM_7, 0x28, '\''),
        Tap(VK_OEM_7, 0x28, '"', kShift)}},
      {"several keys in one read", {{0, "hi"}}, {Tap('H', 0x23, 'h'), Tap('I', 0x17, 'i')}},
      {"UTF-8 in code page 437", {{0, "\xC3\xA9"}}, {Tap(0, 0, 0x82)}},
      {"glyph of a control byte", {{0, "\xE2\x98\xBA"}}, {Tap(0, 0, 0x01)}},
      {"character outside code page 437", {{0, "\xE2\x82\xAC"}}, {Tap(0, 0, '?')}},
      {"four-byte character", {{0, "\xF0\x9F\x98\x80"}}, {Tap(0, 0, '?')}},
      {"invalid byte",
       {{0,
         "\xFF"
         "a"}},
       {Tap(0, 0, '?'), Tap('A', 0x1E, 'a')}},
      {"stray continuation byte", {{0, "\x80"}}, {Tap(0, 0, '?')}},
      {"UTF-8 split across reads", {{0, "\xC3"}, {5, "\xA9"}}, {Tap(0, 0, 0x82)}},
      {"truncated UTF-8 times out", {{0, "\xE2\x82"}}, {Tap(0, 0, '?')}},
      {"truncated UTF-8 cut by ASCII",
       {{0,
         "\xE2"
         "a"}},
       {Tap(0, 0, '?'), Tap('A', 0x1E, 'a')}},
  });
}

TEST(Decoder, ControlKeys) {
  RunTable({
      {"Ctrl+A", {{0, "\x01"}}, {Tap('A', 0x1E, 0x01, kCtrl)}},
      {"Ctrl+C", {{0, "\x03"}}, {Tap('C', 0x2E, 0x03, kCtrl)}},
      {"Ctrl+Z", {{0, "\x1A"}}, {Tap('Z', 0x2C, 0x1A, kCtrl)}},
      {"Ctrl+J (line feed)", {{0, "\n"}}, {Tap('J', 0x24, 0x0A, kCtrl)}},
      {"Tab", {{0, "\t"}}, {Tap(VK_TAB, 0x0F, '\t')}},
      {"Enter", {{0, "\r"}}, {Tap(VK_RETURN, 0x1C, '\r')}},
      {"Backspace as DEL", {{0, "\x7F"}}, {Tap(VK_BACK, 0x0E, 0x08)}},
      {"Backspace as BS", {{0, "\x08"}}, {Tap(VK_BACK, 0x0E, 0x08)}},
      {"Ctrl+Space", {{0, std::string(1, '\0')}}, {Tap(VK_SPACE, 0x39, ' ', kCtrl)}},
      {"Ctrl+Backslash", {{0, "\x1C"}}, {Tap(VK_OEM_5, 0x2B, 0x1C, kCtrl)}},
      {"Ctrl+_", {{0, "\x1F"}}, {Tap(VK_OEM_MINUS, 0x0C, 0x1F, kCtrl | kShift)}},
      {"lone Escape after the timeout", {{0, "\x1b"}}, {Tap(VK_ESCAPE, 0x01, 0x1B)}},
      {"Escape then a key after the timeout",
       {{0, "\x1b"}, {40, "a"}},
       {Tap(VK_ESCAPE, 0x01, 0x1B), Tap('A', 0x1E, 'a')}},
      {"two Escapes far apart",
       {{0, "\x1b"}, {100, "\x1b"}},
       {Tap(VK_ESCAPE, 0x01, 0x1B), Tap(VK_ESCAPE, 0x01, 0x1B)}},
  });
}

TEST(Decoder, AltPrefix) {
  RunTable({
      {"Alt+a",
       {{0,
         "\x1b"
         "a"}},
       {Tap('A', 0x1E, 'a', kAlt)}},
      {"Alt+Shift+a",
       {{0,
         "\x1b"
         "A"}},
       {Tap('A', 0x1E, 'A', kAlt | kShift)}},
      {"Alt+Ctrl+a types nothing", {{0, "\x1b\x01"}}, {Tap('A', 0x1E, 0, kAlt | kCtrl)}},
      {"Alt+Backspace", {{0, "\x1b\x7F"}}, {Tap(VK_BACK, 0x0E, 0x08, kAlt)}},
      {"Alt+Enter", {{0, "\x1b\r"}}, {Tap(VK_RETURN, 0x1C, '\r', kAlt)}},
      {"Alt with UTF-8", {{0, "\x1b\xC3\xA9"}}, {Tap(0, 0, 0x82, kAlt)}},
      {"Alt+Escape", {{0, "\x1b\x1b"}}, {Tap(VK_ESCAPE, 0x01, 0x1B, kAlt)}},
      {"Alt+[ alone times out", {{0, "\x1b["}}, {Tap(VK_OEM_4, 0x1A, '[', kAlt)}},
      {"Alt+O alone times out", {{0, "\x1bO"}}, {Tap('O', 0x18, 'O', kAlt | kShift)}},
      {"Alt+] alone times out", {{0, "\x1b]"}}, {Tap(VK_OEM_6, 0x1B, ']', kAlt)}},
      {"Alt+Up (rxvt)", {{0, "\x1b\x1b[A"}}, {Tap(VK_UP, 0x48, 0, kAlt | kEnh)}},
      {"Alt+[ then Escape", {{0, "\x1b[\x1b"}}, {Tap(VK_OEM_4, 0x1A, '[', kAlt), Tap(VK_ESCAPE, 0x01, 0x1B)}},
      {"Escape then a mouse report within the timeout",
       {{0, "\x1b"}, {10, "\x1b[<35;2;1M"}},
       {Tap(VK_ESCAPE, 0x01, 0x1B), Mouse(1, 0, 0, MOUSE_MOVED)}},
      {"Escape then a focus report within the timeout",
       {{0, "\x1b"}, {10, "\x1b[O"}},
       {Tap(VK_ESCAPE, 0x01, 0x1B), "focus off"}},
  });
}

TEST(Decoder, CsiAndSs3Keys) {
  RunTable({
      {"arrows",
       {{0, "\x1b[A\x1b[B\x1b[C\x1b[D"}},
       {Tap(VK_UP, 0x48, 0, kEnh), Tap(VK_DOWN, 0x50, 0, kEnh), Tap(VK_RIGHT, 0x4D, 0, kEnh),
        Tap(VK_LEFT, 0x4B, 0, kEnh)}},
      {"application cursor keys",
       {{0, "\x1bOA\x1bOD"}},
       {Tap(VK_UP, 0x48, 0, kEnh), Tap(VK_LEFT, 0x4B, 0, kEnh)}},
      {"Home and End forms",
       {{0, "\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~"}},
       {Tap(VK_HOME, 0x47, 0, kEnh), Tap(VK_END, 0x4F, 0, kEnh), Tap(VK_HOME, 0x47, 0, kEnh),
        Tap(VK_END, 0x4F, 0, kEnh), Tap(VK_HOME, 0x47, 0, kEnh), Tap(VK_END, 0x4F, 0, kEnh),
        Tap(VK_HOME, 0x47, 0, kEnh), Tap(VK_END, 0x4F, 0, kEnh)}},
      {"editing keys",
       {{0, "\x1b[2~\x1b[3~\x1b[5~\x1b[6~"}},
       {Tap(VK_INSERT, 0x52, 0, kEnh), Tap(VK_DELETE, 0x53, 0, kEnh), Tap(VK_PRIOR, 0x49, 0, kEnh),
        Tap(VK_NEXT, 0x51, 0, kEnh)}},
      {"F1-F4 as SS3",
       {{0, "\x1bOP\x1bOQ\x1bOR\x1bOS"}},
       {Tap(VK_F1, 0x3B, 0), Tap(VK_F2, 0x3C, 0), Tap(VK_F3, 0x3D, 0), Tap(VK_F4, 0x3E, 0)}},
      {"F1-F4 as VT220",
       {{0, "\x1b[11~\x1b[12~\x1b[13~\x1b[14~"}},
       {Tap(VK_F1, 0x3B, 0), Tap(VK_F2, 0x3C, 0), Tap(VK_F3, 0x3D, 0), Tap(VK_F4, 0x3E, 0)}},
      {"F5-F12",
       {{0, "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~"}},
       {Tap(VK_F5, 0x3F, 0), Tap(VK_F6, 0x40, 0), Tap(VK_F7, 0x41, 0), Tap(VK_F8, 0x42, 0),
        Tap(VK_F9, 0x43, 0), Tap(VK_F10, 0x44, 0), Tap(VK_F11, 0x57, 0), Tap(VK_F12, 0x58, 0)}},
      {"Linux console F1 and F5", {{0, "\x1b[[A\x1b[[E"}}, {Tap(VK_F1, 0x3B, 0), Tap(VK_F5, 0x3F, 0)}},
      {"Shift+Tab", {{0, "\x1b[Z"}}, {Tap(VK_TAB, 0x0F, '\t', kShift)}},
      {"keypad in application mode",
       {{0, "\x1bOp\x1bOM\x1bOk"}},
       {Tap(VK_NUMPAD0, 0x52, '0'), Tap(VK_RETURN, 0x1C, '\r', kEnh), Tap(VK_ADD, 0x4E, '+')}},
      {"keypad 5 without Num Lock", {{0, "\x1b[E"}}, {Tap(VK_CLEAR, 0x4C, 0)}},
  });
}

TEST(Decoder, XtermModifiers) {
  RunTable({
      {"Shift+Up", {{0, "\x1b[1;2A"}}, {Tap(VK_UP, 0x48, 0, kShift | kEnh)}},
      {"Alt+Down", {{0, "\x1b[1;3B"}}, {Tap(VK_DOWN, 0x50, 0, kAlt | kEnh)}},
      {"Ctrl+Right", {{0, "\x1b[1;5C"}}, {Tap(VK_RIGHT, 0x4D, 0, kCtrl | kEnh)}},
      {"Ctrl+Shift+Alt+Left", {{0, "\x1b[1;8D"}}, {Tap(VK_LEFT, 0x4B, 0, kCtrl | kShift | kAlt | kEnh)}},
      {"Ctrl+Home", {{0, "\x1b[1;5H"}}, {Tap(VK_HOME, 0x47, 0, kCtrl | kEnh)}},
      {"Shift+Delete", {{0, "\x1b[3;2~"}}, {Tap(VK_DELETE, 0x53, 0, kShift | kEnh)}},
      {"Ctrl+PageDown", {{0, "\x1b[6;5~"}}, {Tap(VK_NEXT, 0x51, 0, kCtrl | kEnh)}},
      {"Shift+F1", {{0, "\x1b[1;2P"}}, {Tap(VK_F1, 0x3B, 0, kShift)}},
      {"Ctrl+F3 (not a cursor report)", {{0, "\x1b[1;5R"}}, {Tap(VK_F3, 0x3D, 0, kCtrl)}},
      {"Alt+F12", {{0, "\x1b[24;3~"}}, {Tap(VK_F12, 0x58, 0, kAlt)}},
      {"Ctrl+F1 as SS3 with modifier", {{0, "\x1bO5P"}}, {Tap(VK_F1, 0x3B, 0, kCtrl)}},
      {"rxvt Shift+Up and Ctrl+Left",
       {{0, "\x1b[a\x1bOd"}},
       {Tap(VK_UP, 0x48, 0, kShift | kEnh), Tap(VK_LEFT, 0x4B, 0, kCtrl | kEnh)}},
      {"rxvt Ctrl+Delete and Ctrl+Shift+F5",
       {{0, "\x1b[3^\x1b[15@"}},
       {Tap(VK_DELETE, 0x53, 0, kCtrl | kEnh), Tap(VK_F5, 0x3F, 0, kCtrl | kShift)}},
      {"rxvt Shift+Insert at the timeout", {{0, "\x1b[2$"}}, {Tap(VK_INSERT, 0x52, 0, kShift | kEnh)}},
      {"modifyOtherKeys Ctrl+Shift+a", {{0, "\x1b[27;6;97~"}}, {Tap('A', 0x1E, 0x01, kCtrl | kShift)}},
      {"modifyOtherKeys Ctrl+Enter", {{0, "\x1b[27;5;13~"}}, {Tap(VK_RETURN, 0x1C, '\n', kCtrl)}},
  });
}

TEST(Decoder, SplitReads) {
  RunTable({
      {"ESC then the rest of an arrow", {{0, "\x1b"}, {3, "[A"}}, {Tap(VK_UP, 0x48, 0, kEnh)}},
      {"CSI split in its parameters", {{0, "\x1b[1;"}, {3, "5A"}}, {Tap(VK_UP, 0x48, 0, kCtrl | kEnh)}},
      {"one byte at a time", {{0, "\x1b"}, {1, "["}, {2, "2"}, {3, "4"}, {4, "~"}}, {Tap(VK_F12, 0x58, 0)}},
      {"slow pieces still within the timeout of the last",
       {{0, "\x1b"}, {20, "["}, {40, "A"}},
       {Tap(VK_UP, 0x48, 0, kEnh)}},
      {"SS3 split", {{0, "\x1bO"}, {2, "P"}}, {Tap(VK_F1, 0x3B, 0)}},
      {"mouse report split",
       {{0, "\x1b[<0;3"}, {2, ";4M"}},
       {Mouse(2, 3, 0, MOUSE_MOVED), Mouse(2, 3, 1, 0)}},
      {"Escape timed out before an arrow",
       {{0, "\x1b"}, {30, "\x1b[A"}},
       {Tap(VK_ESCAPE, 0x01, 0x1B), Tap(VK_UP, 0x48, 0, kEnh)}},
  });
}

TEST(Decoder, UnknownSequencesAreDroppedWhole) {
  RunTable({
      {"unknown tilde key", {{0, "\x1b[99~x"}}, {Tap('X', 0x2D, 'x')}},
      {"private mode report", {{0, "\x1b[?1049hx"}}, {Tap('X', 0x2D, 'x')}},
      {"cursor position report", {{0, "\x1b[24;80Rx"}}, {Tap('X', 0x2D, 'x')}},
      {"intermediate byte", {{0, "\x1b[1 qx"}}, {Tap('X', 0x2D, 'x')}},
      {"parameter after intermediate", {{0, "\x1b[1;1$1ux"}}, {Tap('X', 0x2D, 'x')}},
      {"OSC reply ended by ST", {{0, "\x1b]11;rgb:0000/0000/0000\x1b\\x"}}, {Tap('X', 0x2D, 'x')}},
      {"OSC reply ended by BEL", {{0, "\x1b]4;1;rgb:ffff/0000/0000\ax"}}, {Tap('X', 0x2D, 'x')}},
      {"DCS reply split", {{0, "\x1bP1+r544e"}, {2, "=787465726d\x1b\\x"}}, {Tap('X', 0x2D, 'x')}},
      {"APC", {{0, "\x1b_Gi=1;OK\x1b\\x"}}, {Tap('X', 0x2D, 'x')}},
      {"truncated CSI times out silently", {{0, "\x1b[1;5"}, {100, "x"}}, {Tap('X', 0x2D, 'x')}},
      {"CSI cut by a control byte", {{0, "\x1b[12\rx"}}, {Tap(VK_RETURN, 0x1C, '\r'), Tap('X', 0x2D, 'x')}},
      {"unknown SS3", {{0, "\x1bO~x"}}, {Tap('X', 0x2D, 'x')}},
      {"bare CSI u", {{0, "\x1b[ux"}}, {Tap('X', 0x2D, 'x')}},
      {"over-long CSI skipped to its end",
       {{0, "\x1b[" + std::string(1000, '1') + "Ax"}},
       {Tap('X', 0x2D, 'x')}},
      {"over-long OSC skipped to its end",
       {{0, "\x1b]" + std::string(10000, 'a') + "\ax"}},
       {Tap('X', 0x2D, 'x')}},
      {"SGR mouse with missing fields", {{0, "\x1b[<0;5Mx"}}, {Tap('X', 0x2D, 'x')}},
  });
}

TEST(Decoder, KeyAfterASkippedSequenceComesAtOnce) {
  decoder::Decoder d;
  std::vector<INPUT_RECORD> out;
  d.Feed("\x1b[" + std::string(300, '1') + "\x01", 0, out);
  EXPECT_EQ(Show(out), std::vector<std::string>{Tap('A', 0x1E, 0x01, kCtrl)});
  EXPECT_EQ(d.MsUntilTick(0), -1);
}

TEST(Decoder, BracketedPaste) {
  RunTable({
      {"text", {{0, "\x1b[200~Hi\x1b[201~"}}, {Tap('H', 0x23, 'H', kShift), Tap('I', 0x17, 'i')}},
      {"line ends become Enter once",
       {{0, "\x1b[200~a\r\nb\nc\rd\x1b[201~"}},
       {Tap('A', 0x1E, 'a'), Tap(VK_RETURN, 0x1C, '\r'), Tap('B', 0x30, 'b'), Tap(VK_RETURN, 0x1C, '\r'),
        Tap('C', 0x2E, 'c'), Tap(VK_RETURN, 0x1C, '\r'), Tap('D', 0x20, 'd')}},
      {"escapes and controls inside are not keys",
       {{0, "\x1b[200~\x1b[A\x03\tq\x1b[201~"}},
       {Tap(VK_OEM_4, 0x1A, '[', 0), Tap('A', 0x1E, 'A', kShift), Tap(VK_TAB, 0x0F, '\t'),
        Tap('Q', 0x10, 'q')}},
      {"end split across reads",
       {{0, "\x1b[200~z\x1b[20"}, {50, "1~z"}},
       {Tap('Z', 0x2C, 'z'), Tap('Z', 0x2C, 'z')}},
      {"UTF-8 inside", {{0, "\x1b[200~\xC3\xA9\x1b[201~"}}, {Tap(0, 0, 0x82)}},
      {"keys after the paste are keys again",
       {{0, "\x1b[200~a\x1b[201~\x1b[A"}},
       {Tap('A', 0x1E, 'a'), Tap(VK_UP, 0x48, 0, kEnh)}},
  });
}

TEST(Decoder, Focus) {
  RunTable({
      {"in and out", {{0, "\x1b[I\x1b[O"}}, {"focus on", "focus off"}},
      {"with parameters is not focus", {{0, "\x1b[1Ix"}}, {Tap('X', 0x2D, 'x')}},
  });
}

TEST(Decoder, SgrMouse) {
  RunTable({
      {"left press and release",
       {{0, "\x1b[<0;10;5M\x1b[<0;10;5m"}},
       {Mouse(9, 4, 0, MOUSE_MOVED), Mouse(9, 4, 1, 0), Mouse(9, 4, 0, 0)}},
      {"right and middle buttons",
       {{0, "\x1b[<2;1;1M\x1b[<1;1;1M\x1b[<2;1;1m\x1b[<1;1;1m"}},
       {Mouse(0, 0, 0, MOUSE_MOVED), Mouse(0, 0, 2, 0), Mouse(0, 0, 6, 0), Mouse(0, 0, 4, 0),
        Mouse(0, 0, 0, 0)}},
      {"motion without buttons",
       {{0, "\x1b[<35;3;2M\x1b[<35;4;2M"}},
       {Mouse(2, 1, 0, MOUSE_MOVED), Mouse(3, 1, 0, MOUSE_MOVED)}},
      {"drag",
       {{0, "\x1b[<0;1;1M\x1b[<32;2;1M\x1b[<0;2;1m"}},
       {Mouse(0, 0, 0, MOUSE_MOVED), Mouse(0, 0, 1, 0), Mouse(1, 0, 1, MOUSE_MOVED), Mouse(1, 0, 0, 0)}},
      {"release at another cell moves first",
       {{0, "\x1b[<0;1;1M\x1b[<0;3;1m"}},
       {Mouse(0, 0, 0, MOUSE_MOVED), Mouse(0, 0, 1, 0), Mouse(2, 0, 1, MOUSE_MOVED), Mouse(2, 0, 0, 0)}},
      {"wheel up and down",
       {{0, "\x1b[<64;5;5M\x1b[<65;5;5M"}},
       {Mouse(4, 4, 0, MOUSE_MOVED), Mouse(4, 4, 120u << 16, MOUSE_WHEELED),
        Mouse(4, 4, 65416u << 16, MOUSE_WHEELED)}},
      {"horizontal wheel",
       {{0, "\x1b[<66;1;1M\x1b[<67;1;1M"}},
       {Mouse(0, 0, 0, MOUSE_MOVED), Mouse(0, 0, 65416u << 16, MOUSE_HWHEELED),
        Mouse(0, 0, 120u << 16, MOUSE_HWHEELED)}},
      {"wheel while a button is held",
       {{0, "\x1b[<0;1;1M\x1b[<64;1;1M"}},
       {Mouse(0, 0, 0, MOUSE_MOVED), Mouse(0, 0, 1, 0), Mouse(0, 0, (120u << 16) | 1, MOUSE_WHEELED)}},
      {"modifiers",
       {{0, "\x1b[<4;1;1M\x1b[<8;1;1m"}, {1000, "\x1b[<16;1;1M"}},
       {Mouse(0, 0, 0, MOUSE_MOVED, kShift), Mouse(0, 0, 1, 0, kShift), Mouse(0, 0, 0, 0, kAlt),
        Mouse(0, 0, 1, 0, kCtrl)}},
      {"double click",
       {{0, "\x1b[<0;2;2M\x1b[<0;2;2m"}, {200, "\x1b[<0;2;2M\x1b[<0;2;2m"}},
       {Mouse(1, 1, 0, MOUSE_MOVED), Mouse(1, 1, 1, 0), Mouse(1, 1, 0, 0), Mouse(1, 1, 1, DOUBLE_CLICK),
        Mouse(1, 1, 0, 0)}},
      {"third click is a single again",
       {{0, "\x1b[<0;2;2M"}, {100, "\x1b[<0;2;2M"}, {200, "\x1b[<0;2;2M"}},
       {Mouse(1, 1, 0, MOUSE_MOVED), Mouse(1, 1, 1, 0), Mouse(1, 1, 1, DOUBLE_CLICK), Mouse(1, 1, 1, 0)}},
      {"too slow for a double click",
       {{0, "\x1b[<0;2;2M\x1b[<0;2;2m"}, {600, "\x1b[<0;2;2M"}},
       {Mouse(1, 1, 0, MOUSE_MOVED), Mouse(1, 1, 1, 0), Mouse(1, 1, 0, 0), Mouse(1, 1, 1, 0)}},
      {"another cell is no double click",
       {{0, "\x1b[<0;2;2M\x1b[<0;2;2m"}, {100, "\x1b[<0;3;2M"}},
       {Mouse(1, 1, 0, MOUSE_MOVED), Mouse(1, 1, 1, 0), Mouse(1, 1, 0, 0), Mouse(2, 1, 0, MOUSE_MOVED),
        Mouse(2, 1, 1, 0)}},
      {"another button is no double click",
       {{0, "\x1b[<0;2;2M\x1b[<0;2;2m"}, {100, "\x1b[<2;2;2M"}},
       {Mouse(1, 1, 0, MOUSE_MOVED), Mouse(1, 1, 1, 0), Mouse(1, 1, 0, 0), Mouse(1, 1, 2, 0)}},
      {"motion without buttons mends a lost release",
       {{0, "\x1b[<0;1;1M\x1b[<35;2;1M"}},
       {Mouse(0, 0, 0, MOUSE_MOVED), Mouse(0, 0, 1, 0), Mouse(1, 0, 0, MOUSE_MOVED)}},
      {"X10 report",
       {{0, "\x1b[M !!\x1b[M#!!"}},
       {Mouse(0, 0, 0, MOUSE_MOVED), Mouse(0, 0, 1, 0), Mouse(0, 0, 0, 0)}},
      {"urxvt report",
       {{0, "\x1b[32;4;3M\x1b[35;4;3M"}},
       {Mouse(3, 2, 0, MOUSE_MOVED), Mouse(3, 2, 1, 0), Mouse(3, 2, 0, 0)}},
  });
}

TEST(Decoder, MousePositionsAreBufferCoordinates) {
  RunTable(
      {{"window origin added", {{0, "\x1b[<0;1;1M"}}, {Mouse(20, 100, 0, MOUSE_MOVED), Mouse(20, 100, 1, 0)}},
       {"huge coordinates clamp",
        {{0, "\x1b[<0;99999;99999M"}},
        {Mouse(32767, 32767, 0, MOUSE_MOVED), Mouse(32767, 32767, 1, 0)}}},
      0, COORD{20, 100});
}

TEST(Decoder, Win32InputMode) {
  RunTable({
      {"key down and up as they come",
       {{0, "\x1b[65;30;97;1;0;1_"}, {90, "\x1b[65;30;97;0;0;1_"}},
       {Down('A', 0x1E, 'a'), Up('A', 0x1E, 'a')}},
      {"Shift on its own",
       {{0, "\x1b[16;42;0;1;16;1_\x1b[16;42;0;0;0;1_"}},
       {Down(VK_SHIFT, 0x2A, 0, kShift), Up(VK_SHIFT, 0x2A, 0)}},
      {"control state as sent", {{0, "\x1b[112;59;0;1;296;1_"}}, {Down(VK_F1, 0x3B, 0, 0x128)}},
      {"repeat count", {{0, "\x1b[65;30;97;1;0;5_"}}, {Key("down", 'A', 0x1E, 'a', 0) + " x5"}},
      {"Unicode character in code page 437", {{0, "\x1b[0;0;233;1;0;1_"}}, {Down(0, 0, 0x82)}},
      {"Unicode character outside it", {{0, "\x1b[0;0;8364;1;0;1_"}}, {Down(0, 0, '?')}},
      {"omitted fields", {{0, "\x1b[_"}}, {Up(0, 0, 0)}},
      {"Escape needs no timeout", {{0, "\x1b[27;1;27;1;0;1_"}}, {Down(VK_ESCAPE, 0x01, 0x1B)}},
  });
}

// For a console in code page 65001 records carry UTF-16: typed text and
// win32-input-mode characters keep what code page 437 has no byte for.
TEST(Decoder, UnicodeCharactersForCodePage65001) {
  decoder::SetUnicodeCharacters(true);
  decoder::Decoder d;
  std::vector<INPUT_RECORD> out;
  d.Feed(
      "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"
      "a\x01",
      0, out);
  d.Feed("\x1b[0;0;8364;1;0;1_", 0, out);
  decoder::SetUnicodeCharacters(false);
  std::vector<WCHAR> downs;
  for (const INPUT_RECORD &r : out)
    if (r.EventType == KEY_EVENT && r.Event.KeyEvent.bKeyDown)
      downs.push_back(r.Event.KeyEvent.uChar.UnicodeChar);
  EXPECT_EQ(downs, (std::vector<WCHAR>{0xE9, 0x20AC, 0xFFFD, 'a', 0x01, 0x20AC}));
}

TEST(Decoder, KittyWithoutEventReports) {
  RunTable({
      {"plain key is a tap", {{0, "\x1b[97u"}}, {Tap('A', 0x1E, 'a')}},
      {"Ctrl+a", {{0, "\x1b[97;5u"}}, {Tap('A', 0x1E, 0x01, kCtrl)}},
      {"Escape", {{0, "\x1b[27u"}}, {Tap(VK_ESCAPE, 0x01, 0x1B)}},
  });
}

TEST(Decoder, KittyKeyboardProtocol) {
  const int flags = decoder::kKittyDisambiguate | decoder::kKittyReportEvents |
                    decoder::kKittyReportAlternates | decoder::kKittyReportAllKeys |
                    decoder::kKittyReportText;
  RunTable(
      {
          {"press with text, then release",
           {{0, "\x1b[97;;97u"}, {90, "\x1b[97;1:3u"}},
           {Down('A', 0x1E, 'a'), Up('A', 0x1E, 'a')}},
          {"press without event type is a press", {{0, "\x1b[97u"}}, {Down('A', 0x1E, 'a')}},
          {"repeat is another key-down", {{0, "\x1b[97;1:2;97u"}}, {Down('A', 0x1E, 'a')}},
          {"Shift with the shifted key",
           {{0, "\x1b[97:65;2;65u"}, {90, "\x1b[97:65;2:3u"}},
           {Down('A', 0x1E, 'A', kShift), Up('A', 0x1E, 'A', kShift)}},
          {"Shift with a symbol, release derives the character",
           {{0, "\x1b[49;2:3u"}},
           {Up('1', 0x02, '!', kShift)}},
          {"Ctrl+a", {{0, "\x1b[97;5u"}}, {Down('A', 0x1E, 0x01, kCtrl)}},
          {"Ctrl+Alt+a types nothing", {{0, "\x1b[97;7u"}}, {Down('A', 0x1E, 0, kCtrl | kAlt)}},
          {"Alt+a", {{0, "\x1b[97;3;97u"}}, {Down('A', 0x1E, 'a', kAlt)}},
          {"layout key: the place gives the scan code",
           {{0, "\x1b[1092::97;;1092u"}},
           {Down('A', 0x1E, '?')}},
          {"character in code page 437", {{0, "\x1b[233;;233u"}}, {Down(0, 0, 0x82)}},
          {"left Shift on its own",
           {{0, "\x1b[57441;2u\x1b[57441;1:3u"}},
           {Down(VK_SHIFT, 0x2A, 0, kShift), Up(VK_SHIFT, 0x2A, 0)}},
          {"right Ctrl on its own",
           {{0, "\x1b[57448;5u"}},
           {Down(VK_CONTROL, 0x1D, 0, RIGHT_CTRL_PRESSED | kEnh)}},
          {"right Alt on its own",
           {{0, "\x1b[57449;3u"}},
           {Down(VK_MENU, 0x38, 0, RIGHT_ALT_PRESSED | kEnh)}},
          {"Escape, Enter, Tab, Backspace",
           {{0, "\x1b[27u\x1b[13u\x1b[9u\x1b[127u"}},
           {Down(VK_ESCAPE, 0x01, 0x1B), Down(VK_RETURN, 0x1C, '\r'), Down(VK_TAB, 0x0F, '\t'),
            Down(VK_BACK, 0x0E, 0x08)}},
          {"Ctrl+Enter", {{0, "\x1b[13;5u"}}, {Down(VK_RETURN, 0x1C, '\n', kCtrl)}},
          {"arrow release in the legacy form", {{0, "\x1b[1;1:3A"}}, {Up(VK_UP, 0x48, 0, kEnh)}},
          {"Delete repeat", {{0, "\x1b[3;1:2~"}}, {Down(VK_DELETE, 0x53, 0, kEnh)}},
          {"F5 release with Ctrl", {{0, "\x1b[15;5:3~"}}, {Up(VK_F5, 0x3F, 0, kCtrl)}},
          {"keypad digit and Enter",
           {{0, "\x1b[57399;129;48u\x1b[57414u"}},
           {Down(VK_NUMPAD0, 0x52, '0', NUMLOCK_ON), Down(VK_RETURN, 0x1C, '\r', kEnh)}},
          {"Caps Lock turns its light on with the press",
           {{0, "\x1b[57358u"}, {90, "\x1b[57358;65:3u"}},
           {Down(VK_CAPITAL, 0x3A, 0, CAPSLOCK_ON), Up(VK_CAPITAL, 0x3A, 0, CAPSLOCK_ON)}},
          {"Num Lock turns its light off with the press",
           {{0, "\x1b[57360;129u"}},
           {Down(VK_NUMLOCK, 0x45, 0, kEnh)}},
          {"a modifier key carries the state after it, as kitty sends the state before",
           {{0, "\x1b[57441u"}, {50, "\x1b[57442;2u"}, {90, "\x1b[57442;6:3u"}, {95, "\x1b[57441;2:3u"}},
           {Down(VK_SHIFT, 0x2A, 0, kShift), Down(VK_CONTROL, 0x1D, 0, kShift | kCtrl),
            Up(VK_CONTROL, 0x1D, 0, kShift), Up(VK_SHIFT, 0x2A, 0)}},
          {"one Shift released while the other is held",
           {{0, "\x1b[57441u\x1b[57447;2u"}, {90, "\x1b[57441;2:3u"}},
           {Down(VK_SHIFT, 0x2A, 0, kShift), Down(VK_SHIFT, 0x36, 0, kShift), Up(VK_SHIFT, 0x2A, 0, kShift)}},
          {"keys held when the focus goes are no longer held",
           {{0, "\x1b[57448u"}, {10, "\x1b[O"}, {50, "\x1b[97;5u"}},
           {Down(VK_CONTROL, 0x1D, 0, RIGHT_CTRL_PRESSED | kEnh), "focus off", Down('A', 0x1E, 0x01, kCtrl)}},
          {"a letter with only the right Ctrl held",
           {{0, "\x1b[57448u"}, {50, "\x1b[97;5u"}},
           {Down(VK_CONTROL, 0x1D, 0, RIGHT_CTRL_PRESSED | kEnh), Down('A', 0x1E, 0x01, RIGHT_CTRL_PRESSED)}},
          {"letter with Caps Lock, release derives the capital",
           {{0, "\x1b[97;65;65u"}, {90, "\x1b[97;65:3u"}},
           {Down('A', 0x1E, 'A', CAPSLOCK_ON), Up('A', 0x1E, 'A', CAPSLOCK_ON)}},
          {"Shift with Caps Lock types the small letter",
           {{0, "\x1b[97:65;66:3u"}},
           {Up('A', 0x1E, 'a', kShift | CAPSLOCK_ON)}},
          {"text keys after a paste still arrive", {{0, "\x1b[200~a\x1b[201~"}}, {Tap('A', 0x1E, 'a')}},
      },
      flags);
}

TEST(Decoder, QueryReplies) {
  decoder::Decoder d;
  std::vector<INPUT_RECORD> out;
  d.Feed("\x1b[?31u\x1b[?62;22c\x1b[?2026;2$y", 0, out);
  EXPECT_TRUE(out.empty());
  decoder::TerminalReplies replies = d.TakeReplies();
  EXPECT_EQ(replies.kittyFlags, 31);
  replies = d.TakeReplies();
  EXPECT_EQ(replies.kittyFlags, -1);
}

// Palette answers in xterm's four digits and in two, ended by BEL or ST;
// slots beyond 15 and malformed colours are no answer. None is a key.
TEST(Decoder, PaletteAnswers) {
  decoder::Decoder d;
  std::vector<INPUT_RECORD> out;
  d.Feed(
      "\x1b]4;1;rgb:cdcd/0000/8080\a\x1b]4;12;rgb:5c/5c/ff\x1b\\\x1b]4;16;rgb:11/22/33\a"
      "\x1b]4;3;rgb:zz/00/00\a\x1b]4;4;#0000ee\a",
      0, out);
  EXPECT_TRUE(out.empty());
  decoder::TerminalReplies replies = d.TakeReplies();
  EXPECT_EQ(replies.palette[1], 0x8000CD);
  EXPECT_EQ(replies.palette[12], 0xFF5C5C);
  EXPECT_EQ(replies.palette[3], -1);
  EXPECT_EQ(replies.palette[4], -1);
  EXPECT_EQ(d.TakeReplies().palette[1], -1);
}

TEST(Decoder, TellsWhenItNeedsATick) {
  decoder::Decoder d;
  std::vector<INPUT_RECORD> out;
  EXPECT_EQ(d.MsUntilTick(0), -1);
  d.Feed("\x1b", 1000, out);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(d.MsUntilTick(1000), decoder::kEscapeTimeoutMs);
  EXPECT_EQ(d.MsUntilTick(1010), decoder::kEscapeTimeoutMs - 10);
  d.Tick(1010, out);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(d.MsUntilTick(1025), 0);
  d.Tick(1025, out);
  EXPECT_EQ(Show(out), std::vector<std::string>{Tap(VK_ESCAPE, 0x01, 0x1B)});
  EXPECT_EQ(d.MsUntilTick(1025), -1);

  // A paste waits for its end however long it takes.
  out.clear();
  d.Feed("\x1b[200~x\x1b[2", 2000, out);
  EXPECT_EQ(d.MsUntilTick(2000), -1);
  d.Tick(9000, out);
  d.Feed("01~", 9000, out);
  EXPECT_EQ(Show(out), std::vector<std::string>{Tap('X', 0x2D, 'x')});
}

}  // namespace

// Bytes that mean one key in one terminal and another elsewhere.
TEST(Decoder, TerminalSpecificKeys) {
  using decoder::Terminal;
  const Case keypadOff{"rxvt and st: the keypad's digit codes are the keypad without Num Lock",
                       {{0, "\x1bOw\x1bOx\x1bOu\x1bOp\x1bOn"}},
                       {Tap(VK_HOME, 0x47, 0), Tap(VK_UP, 0x48, 0), Tap(VK_CLEAR, 0x4C, 0),
                        Tap(VK_INSERT, 0x52, 0), Tap(VK_DELETE, 0x53, 0)}};
  RunTable({keypadOff}, 0, {0, 0}, Terminal::kRxvt);
  RunTable({keypadOff}, 0, {0, 0}, Terminal::kSt);
  RunTable({{"elsewhere they are the digits",
             {{0, "\x1bOw\x1bOn"}},
             {Tap(VK_NUMPAD7, 0x47, '7'), Tap(VK_DECIMAL, 0x53, '.')}}});
  RunTable(
      {
          {"rxvt: Shift+F3..F10 as F13..F20",
           {{0, "\x1b[25~\x1b[34~"}},
           {Tap(VK_F3, 0x3D, 0, kShift), Tap(VK_F10, 0x44, 0, kShift)}},
          {"rxvt: F11 and F12 stay themselves",
           {{0, "\x1b[23~\x1b[24~"}},
           {Tap(VK_F11, 0x57, 0), Tap(VK_F12, 0x58, 0)}},
          {"rxvt: Ctrl+Shift+F3", {{0, "\x1b[25^"}}, {Tap(VK_F3, 0x3D, 0, kShift | kCtrl)}},
      },
      0, {0, 0}, Terminal::kRxvt);
  RunTable({{"elsewhere F13 is no key", {{0, "\x1b[25~x"}}, {Tap('X', 0x2D, 'x')}}});
  const Case ctrlBackspace{"BS is Ctrl+Backspace where Backspace is DEL",
                           {{0, "\x08\x7f"}},
                           {Tap(VK_BACK, 0x0E, 0x7F, kCtrl), Tap(VK_BACK, 0x0E, 0x08)}};
  for (Terminal t : {Terminal::kXterm, Terminal::kRxvt, Terminal::kSt})
    RunTable({ctrlBackspace}, 0, {0, 0}, t);
  RunTable({{"elsewhere BS is Backspace", {{0, "\x08"}}, {Tap(VK_BACK, 0x0E, 0x08)}}});
}

// rxvt's Shift, Ctrl and Ctrl+Shift forms end in $, ^ and @: each is a key
// at once, with no wait for the Escape timeout.
TEST(Decoder, RxvtModifiedKeysNeedNoTimeout) {
  decoder::Decoder d;
  std::vector<INPUT_RECORD> out;
  d.Feed("\x1b[7$\x1b[8^\x1b[3@", 0, out);
  EXPECT_EQ(Show(out), (std::vector<std::string>{Tap(VK_HOME, 0x47, 0, kShift | kEnh),
                                                 Tap(VK_END, 0x4F, 0, kCtrl | kEnh),
                                                 Tap(VK_DELETE, 0x53, 0, kCtrl | kShift | kEnh)}));
  EXPECT_EQ(d.MsUntilTick(0), -1);
}

// xterm with modifyOtherKeys level 2 and ESC-prefixed Meta.
TEST(Decoder, XtermModifyOtherKeys) {
  RunTable({
      {"Alt+a", {{0, "\x1b[27;3;97~"}}, {Tap('A', 0x1E, 'a', kAlt)}},
      {"Ctrl+Alt+a", {{0, "\x1b[27;7;97~"}}, {Tap('A', 0x1E, 0, kCtrl | kAlt)}},
      {"Ctrl+comma", {{0, "\x1b[27;5;44~"}}, {Tap(VK_OEM_COMMA, 0x33, 0, kCtrl)}},
      {"Shift+a as the capital", {{0, "\x1b[27;2;65~"}}, {Tap('A', 0x1E, 'A', kShift)}},
      {"Ctrl+Escape", {{0, "\x1b[27;5;27~"}}, {Tap(VK_ESCAPE, 0x01, 0x1B, kCtrl)}},
      {"Meta as ESC",
       {{0,
         "\x1b"
         "a"}},
       {Tap('A', 0x1E, 'a', kAlt)}},
  });
}
