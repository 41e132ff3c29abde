// Terminal input decoder. Bytes collect in `pending_`; `Drain` takes one
// unit at a time off the front (a character, an escape sequence, a piece of
// a paste) until what is left is an incomplete sequence that waits for more
// bytes or for the Escape timeout. CSI sequences are parsed once into
// parameters and then routed by table on their final byte.
#include "platform/posix/terminal/decoder.h"

#include <algorithm>
#include <cctype>

#include "platform/posix/cp437.h"
#include "platform/posix/terminal/decoder_keys.h"

namespace decoder {

namespace {

// The bytes that start and end sequences.
constexpr char kEsc = 0x1B;  // ESC: starts every sequence; alone, the Escape key
constexpr char kBel = 0x07;  // BEL: ends an OSC string (xterm's short form of ST)
// ESC [ 201 ~ : the end of a bracketed paste (it starts with ESC [ 200 ~).
constexpr std::string_view kPasteEnd = "\x1b[201~";

// Longest CSI and string sequences taken whole; longer ones are skipped up to
// their end without being kept.
constexpr size_t kMaxCsi = 256;
constexpr size_t kMaxString = 4096;
constexpr int kMaxParams = 16;
constexpr int kMaxSubParams = 4;
constexpr int kMaxParamValue = 9999999;

constexpr uint32_t kReplacement = 0xFFFD;
constexpr unsigned char kUnknownCharacter = '?';

constexpr DWORD kCtrl = LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED;
constexpr DWORD kAlt = LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED;

// Wheel amounts as the high word of dwButtonState: one notch away from the
// user (or to the right), and toward the user (or to the left).
constexpr DWORD kWheelForward = 120;
constexpr DWORD kWheelBackward = 0x10000 - 120;

bool IsCsiParamByte(unsigned char b) { return b >= 0x30 && b <= 0x3F; }
bool IsIntermediateByte(unsigned char b) { return b >= 0x20 && b <= 0x2F; }
bool IsFinalByte(unsigned char b) { return b >= 0x40 && b <= 0x7E; }
// The second byte of ESC ] (OSC), ESC P (DCS), ESC _ (APC), ESC ^ (PM) and
// ESC X (SOS): strings that run to ST (ESC \) or BEL. Terminals send them as
// replies; none is input.
bool IsStringIntroducer(char c) { return c == ']' || c == 'P' || c == '_' || c == '^' || c == 'X'; }

// Decodes one UTF-8 character at the front of `in` into `cp` and returns its
// length; 0 when it is cut short and more bytes may follow. A malformed
// sequence gives U+FFFD for its first bytes.
size_t DecodeUtf8(std::string_view in, bool flush, uint32_t *cp) {
  unsigned char b = static_cast<unsigned char>(in[0]);
  size_t len;
  uint32_t value, least;
  if (b < 0x80) {
    *cp = b;
    return 1;
  } else if (b >= 0xC2 && b <= 0xDF) {
    len = 2, value = b & 0x1F, least = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3, value = b & 0x0F, least = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4, value = b & 0x07, least = 0x10000;
  } else {
    *cp = kReplacement;
    return 1;
  }
  for (size_t i = 1; i < len; i++) {
    if (i >= in.size()) {
      *cp = kReplacement;
      return flush ? i : 0;
    }
    unsigned char c = static_cast<unsigned char>(in[i]);
    if ((c & 0xC0) != 0x80) {
      *cp = kReplacement;
      return i;
    }
    value = (value << 6) | (c & 0x3F);
  }
  bool valid = value >= least && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF);
  *cp = valid ? value : kReplacement;
  return len;
}

unsigned char Cp437(uint32_t cp) {
  int b = cp437::FromUnicode(cp);
  return b < 0 ? kUnknownCharacter : static_cast<unsigned char>(b);
}

bool UnicodeCharacters = false;

// Sets a key's character from Unicode `cp`, in the form the console holds.
void PutCharacter(KEY_EVENT_RECORD &key, uint32_t cp) {
  key.uChar.UnicodeChar = 0;
  if (UnicodeCharacters)
    key.uChar.UnicodeChar = WCHAR(cp > 0xFFFF ? kReplacement : cp);
  else
    key.uChar.AsciiChar = static_cast<CHAR>(Cp437(cp));
}

// xterm's modifier parameter: 1 + (Shift 1, Alt 2, Ctrl 4, Meta 8); kitty
// adds Caps Lock 64 and Num Lock 128.
DWORD ModifierState(int param) {
  if (param < 2) return 0;
  int bits = param - 1;
  DWORD state = 0;
  if (bits & 1) state |= SHIFT_PRESSED;
  if (bits & 2) state |= LEFT_ALT_PRESSED;
  if (bits & 4) state |= LEFT_CTRL_PRESSED;
  if (bits & 64) state |= CAPSLOCK_ON;
  if (bits & 128) state |= NUMLOCK_ON;
  return state;
}

// The character a key gives with the modifiers in `state`. `ch` is its
// character with Shift already applied; `text` tells a text key from a
// functional one (Ctrl takes a text key's character away unless it makes a
// control character of it). Ctrl with Alt is AltGr on Windows, which types
// nothing on the US layout.
unsigned char KeyCharacter(WORD vk, unsigned char ch, bool text, DWORD state) {
  if (!(state & kCtrl)) return ch;
  if (state & kAlt) return 0;
  int c = CtrlCharacter(vk, (state & SHIFT_PRESSED) != 0);
  if (c >= 0) return static_cast<unsigned char>(c);
  return text ? 0 : ch;
}

KEY_EVENT_RECORD MakeKey(const KeyInfo &info, DWORD state, unsigned char ch) {
  KEY_EVENT_RECORD key{};
  key.bKeyDown = TRUE;
  key.wRepeatCount = 1;
  key.wVirtualKeyCode = info.vk;
  key.wVirtualScanCode = info.scan;
  key.uChar.AsciiChar = static_cast<CHAR>(ch);
  key.dwControlKeyState = state | (info.enhanced ? ENHANCED_KEY : 0);
  return key;
}

// The key record for Unicode character `cp` typed as text.
KEY_EVENT_RECORD TextKey(uint32_t cp) {
  KeyInfo info;
  DWORD state = 0;
  if (cp < 0x80 && AsciiKey(static_cast<unsigned char>(cp), &info, &state))
    return MakeKey(info, state, info.ch);
  KEY_EVENT_RECORD key = MakeKey(KeyInfo{}, 0, 0);
  PutCharacter(key, cp);
  return key;
}

// A key's identity among those held down: its code, place and block.
uint32_t KeyIdentity(const KEY_EVENT_RECORD &key) {
  bool enhanced = key.dwControlKeyState & ENHANCED_KEY;
  return uint32_t(key.wVirtualKeyCode) | uint32_t(key.wVirtualScanCode) << 16 | (enhanced ? 1u << 31 : 0);
}

uint32_t KeyIdentity(const KeyInfo &info) {
  return uint32_t(info.vk) | uint32_t(info.scan) << 16 | (info.enhanced ? 1u << 31 : 0);
}

SHORT ClampShort(long v) { return SHORT(std::clamp<long>(v, -32768, 32767)); }

bool SameCell(COORD a, COORD b) { return a.X == b.X && a.Y == b.Y; }

}  // namespace

void SetUnicodeCharacters(bool on) { UnicodeCharacters = on; }

// A parsed CSI sequence: ESC [ prefix? params intermediate? final.
struct Decoder::Csi {
  char prefix = 0;        // private marker: < = > ?
  char intermediate = 0;  // 0x20..0x2F, such as the space of DECSCUSR
  char final = 0;
  int count = 0;  // parameters present (an empty list has none)
  int values[kMaxParams][kMaxSubParams];

  Csi() { std::fill(&values[0][0], &values[0][0] + kMaxParams * kMaxSubParams, -1); }
  // Parameter i, sub-parameter j; `fallback` when omitted.
  int Sub(int i, int j, int fallback) const {
    if (i >= count || i >= kMaxParams || values[i][j] < 0) return fallback;
    return values[i][j];
  }
  int Param(int i, int fallback) const { return Sub(i, 0, fallback); }
};

enum class KeyEvent { Tap, Press, Release };

void Decoder::EmitKey(KEY_EVENT_RECORD key, int eventType, std::vector<INPUT_RECORD> &out) {
  // eventType: 0 none given, 1 press, 2 repeat, 3 release (kitty's numbers).
  KeyEvent event = KeyEvent::Tap;
  if (eventType == 1 || eventType == 2) event = KeyEvent::Press;
  if (eventType == 3) event = KeyEvent::Release;
  if (eventType == 0 && (kittyFlags_ & kKittyReportEvents)) event = KeyEvent::Press;
  if (event != KeyEvent::Tap) NoteKittyEvent(KeyIdentity(key), event == KeyEvent::Release ? 3 : 1);
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent = key;
  if (event != KeyEvent::Release) {
    record.Event.KeyEvent.bKeyDown = TRUE;
    out.push_back(record);
  }
  if (event != KeyEvent::Press) {
    record.Event.KeyEvent.bKeyDown = FALSE;
    out.push_back(record);
  }
}

void Decoder::NoteKittyEvent(uint32_t identity, int eventType) {
  auto at = std::find(kittyDown_.begin(), kittyDown_.end(), identity);
  if (eventType == 3 && at != kittyDown_.end()) kittyDown_.erase(at);
  if (eventType != 3 && at == kittyDown_.end()) kittyDown_.push_back(identity);
}

bool Decoder::IsDown(WORD vk, bool enhanced) const {
  for (uint32_t identity : kittyDown_)
    if ((identity & 0xFFFF) == vk && ((identity >> 31) != 0) == enhanced) return true;
  return false;
}

// The kitty protocol has one bit for either Ctrl and one for either Alt;
// the keys held tell the sides apart. A key only on the right side gives the
// right side's flag, as on Windows.
DWORD Decoder::WithSides(DWORD state) const {
  if ((state & LEFT_CTRL_PRESSED) && IsDown(VK_CONTROL, true) && !IsDown(VK_CONTROL, false))
    state = (state & ~DWORD(LEFT_CTRL_PRESSED)) | RIGHT_CTRL_PRESSED;
  if ((state & LEFT_ALT_PRESSED) && IsDown(VK_MENU, true) && !IsDown(VK_MENU, false))
    state = (state & ~DWORD(LEFT_ALT_PRESSED)) | RIGHT_ALT_PRESSED;
  return state;
}

// A modifier key's own record carries the state after it, as on Windows:
// the flag set when it goes down and clear when it comes up (while the other
// side's key still holds it, it stays); a lock key's press turns its light.
// kitty reports the state before the key.
DWORD Decoder::ModifierKeyState(const KeyInfo &key, DWORD state, int eventType) {
  bool release = eventType == 3;
  switch (key.vk) {
    case VK_SHIFT:
      return release && !IsDown(VK_SHIFT, false) ? state & ~DWORD(SHIFT_PRESSED) : state | SHIFT_PRESSED;
    case VK_CONTROL:
    case VK_MENU: {
      DWORD left = key.vk == VK_CONTROL ? LEFT_CTRL_PRESSED : LEFT_ALT_PRESSED;
      DWORD right = key.vk == VK_CONTROL ? RIGHT_CTRL_PRESSED : RIGHT_ALT_PRESSED;
      state &= ~(left | right);
      if (IsDown(key.vk, false)) state |= left;
      if (IsDown(key.vk, true)) state |= right;
      return state;
    }
    case VK_CAPITAL:
      return release ? state : state ^ CAPSLOCK_ON;
    case VK_NUMLOCK:
      return release ? state : state ^ NUMLOCK_ON;
    default:
      return state;
  }
}

// Plain keys: a legacy key is a tap, its release made up at once.
static void EmitTap(KEY_EVENT_RECORD key, std::vector<INPUT_RECORD> &out) {
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent = key;
  record.Event.KeyEvent.bKeyDown = TRUE;
  out.push_back(record);
  record.Event.KeyEvent.bKeyDown = FALSE;
  out.push_back(record);
}

void Decoder::Feed(std::string_view bytes, uint64_t nowMs, std::vector<INPUT_RECORD> &out) {
  if (MsUntilTick(nowMs) == 0) Tick(nowMs, out);
  nowMs_ = nowMs;
  lastFeedMs_ = nowMs;
  pending_.append(bytes);
  Drain(false, out);
}

void Decoder::Tick(uint64_t nowMs, std::vector<INPUT_RECORD> &out) {
  nowMs_ = nowMs;
  if (MsUntilTick(nowMs) != 0) return;
  skipping_ = Skip::None;
  Drain(true, out);
}

int Decoder::MsUntilTick(uint64_t nowMs) const {
  if (inPaste_ || (pending_.empty() && skipping_ == Skip::None)) return -1;
  uint64_t deadline = lastFeedMs_ + kEscapeTimeoutMs;
  return nowMs >= deadline ? 0 : int(deadline - nowMs);
}

TerminalReplies Decoder::TakeReplies() {
  TerminalReplies replies = replies_;
  replies_ = TerminalReplies{};
  return replies;
}

void Decoder::Drain(bool flush, std::vector<INPUT_RECORD> &out) {
  size_t pos = 0;
  // The bytes parsed go even when a record finds no memory on the way (the
  // caller then loses this drain's records), so no byte is parsed twice.
  struct Consumed {
    std::string &pending;
    const size_t &pos;
    ~Consumed() { pending.erase(0, pos); }
  } consumed{pending_, pos};
  while (pos < pending_.size()) {
    std::string_view in = std::string_view(pending_).substr(pos);
    bool skipping = skipping_ != Skip::None;
    size_t used;
    if (skipping)
      used = SkipLong(in);
    else if (inPaste_)
      used = ParsePaste(in, out);
    else
      used = ParseOne(in, flush, out);
    if (used == 0 && skipping) {
      // The skip ended at a byte that starts something else, or waits on an
      // ESC that the timeout leaves to be parsed afresh.
      if (flush) skipping_ = Skip::None;
      if (skipping_ == Skip::None) continue;
    }
    if (used == 0) break;
    pos += used;
  }
}

size_t Decoder::ParseOne(std::string_view in, bool flush, std::vector<INPUT_RECORD> &out) {
  if (in[0] == kEsc) return ParseEscape(in, flush, true, out);
  return ParseText(in, flush, out);
}

size_t Decoder::ParseText(std::string_view in, bool flush, std::vector<INPUT_RECORD> &out) {
  uint32_t cp;
  size_t used = DecodeUtf8(in, flush, &cp);
  if (!used) return 0;
  if (cp == 0x08 && terminal_ != Terminal::kOther) {
    // Backspace is DEL here; BS comes from Ctrl+Backspace.
    const KeyInfo &back = keys::FindKey(VK_BACK, false)->key;
    EmitTap(MakeKey(back, LEFT_CTRL_PRESSED, 0x7F), out);
    return used;
  }
  EmitTap(TextKey(cp), out);
  return used;
}

// ESC followed by: [ (CSI), O (SS3), a string introducer, or any other key,
// which ESC then prefixes as Alt (one level only: ESC ESC [ A is Alt+Up).
size_t Decoder::ParseEscape(std::string_view in, bool flush, bool allowAlt, std::vector<INPUT_RECORD> &out) {
  if (in.size() < 2) {
    if (!flush) return 0;
    EmitTap(TextKey(uint8_t(kEsc)), out);
    return 1;
  }
  char c = in[1];
  if (c == '[') return ParseCsi(in, flush, out);
  if (c == 'O') return ParseSs3(in, flush, out);
  if (IsStringIntroducer(c)) return ParseString(in, flush, out);
  if (!allowAlt) {
    EmitTap(TextKey(uint8_t(kEsc)), out);
    return 1;
  }
  size_t mark = out.size();
  size_t used =
      c == kEsc ? ParseEscape(in.substr(1), flush, false, out) : ParseText(in.substr(1), flush, out);
  if (used == 0) return 0;
  bool gaveKey = std::any_of(out.begin() + mark, out.end(),
                             [](const INPUT_RECORD &r) { return r.EventType == KEY_EVENT; });
  if (!gaveKey && out.size() > mark) {
    // A mouse or focus report right after the Escape key, before its
    // timeout: no key to prefix, so the ESC was the Escape key itself. (An
    // unknown sequence after ESC may be Alt with an unknown key: both go.)
    std::vector<INPUT_RECORD> escape;
    EmitTap(TextKey(uint8_t(kEsc)), escape);
    out.insert(out.begin() + mark, escape.begin(), escape.end());
    return used + 1;
  }
  for (size_t i = mark; i < out.size(); i++) {
    if (out[i].EventType != KEY_EVENT) continue;
    KEY_EVENT_RECORD &key = out[i].Event.KeyEvent;
    key.dwControlKeyState |= LEFT_ALT_PRESSED;
    if (key.dwControlKeyState & kCtrl) key.uChar.UnicodeChar = 0;
  }
  return used + 1;
}

// ESC + one byte that would have started a sequence, timed out or cut off:
// the user typed Alt with that key.
size_t Decoder::AltKey(char c, std::vector<INPUT_RECORD> &out) {
  KEY_EVENT_RECORD key = TextKey(static_cast<unsigned char>(c));
  key.dwControlKeyState |= LEFT_ALT_PRESSED;
  EmitTap(key, out);
  return 2;
}

size_t Decoder::ParseCsi(std::string_view in, bool flush, std::vector<INPUT_RECORD> &out) {
  Csi csi;
  bool malformed = false;
  int sub = 0;
  size_t i = 2;
  for (; i < in.size(); i++) {
    unsigned char b = static_cast<unsigned char>(in[i]);
    if (i >= kMaxCsi) {
      skipping_ = Skip::Csi;
      return i;
    }
    if (IsFinalByte(b)) break;
    if (b == '$' && csi.count == 1 && !csi.prefix && !csi.intermediate) {
      // rxvt ends Shift with an editing or function key in $, which is an
      // intermediate byte, not a final one; no sequence a terminal sends
      // has it after a single number.
      RxvtShiftedKey(csi.Param(0, -1), out);
      return i + 1;
    }
    if (IsIntermediateByte(b)) {
      csi.intermediate = char(b);
    } else if (!IsCsiParamByte(b)) {
      // A control byte or a byte of text cuts the sequence off; what came
      // before it is dropped, and ESC [ alone was Alt+[.
      return i == 2 ? AltKey('[', out) : i;
    } else if (csi.intermediate) {
      malformed = true;  // parameters after an intermediate byte
    } else if (b >= 0x3C) {
      if (i == 2)
        csi.prefix = char(b);
      else
        malformed = true;
    } else {
      if (csi.count == 0) csi.count = 1;
      int param = csi.count - 1;
      if (b == ';') {
        csi.count++;
        sub = 0;
      } else if (b == ':') {
        sub++;
      } else if (param < kMaxParams && sub < kMaxSubParams) {
        int &v = csi.values[param][sub];
        v = std::min(kMaxParamValue, (v < 0 ? 0 : v * 10) + (b - '0'));
      }
    }
  }
  if (i == in.size()) {
    if (!flush) return 0;
    if (in.size() == 2) return AltKey('[', out);
    return in.size();
  }
  csi.final = in[i];
  size_t end = i + 1;
  if (malformed) return end;
  bool bare = csi.count == 0 && !csi.prefix && !csi.intermediate;
  if (bare && csi.final == '[') return ParseLinuxFunctionKey(in, end, flush, out);
  if (bare && csi.final == 'M') return ParseX10Mouse(in, end, flush, out);
  DispatchCsi(csi, out);
  return end;
}

void Decoder::RxvtShiftedKey(int number, std::vector<INPUT_RECORD> &out) {
  DWORD state = SHIFT_PRESSED;
  const KeyInfo *key = TildeKey(number);
  if (const KeyInfo *shifted = terminal_ == Terminal::kRxvt ? RxvtShiftedFunctionKey(number) : nullptr)
    key = shifted;
  if (key) EmitTap(MakeKey(*key, state, KeyCharacter(key->vk, key->ch, false, state)), out);
}

// The Linux console's F1..F5: ESC [ [ A .. ESC [ [ E.
size_t Decoder::ParseLinuxFunctionKey(std::string_view in, size_t at, bool flush,
                                      std::vector<INPUT_RECORD> &out) {
  if (at >= in.size()) return flush ? in.size() : 0;
  static constexpr WORD kKeys[][2] = {
      {VK_F1, 0x3B}, {VK_F2, 0x3C}, {VK_F3, 0x3D}, {VK_F4, 0x3E}, {VK_F5, 0x3F}};
  char c = in[at];
  if (c >= 'A' && c <= 'E') EmitTap(MakeKey({kKeys[c - 'A'][0], kKeys[c - 'A'][1], false, 0}, 0, 0), out);
  return at + 1;
}

// X10 mouse report: ESC [ M then button, column and row as bytes offset by
// 32. Only sent by terminals without SGR reports.
size_t Decoder::ParseX10Mouse(std::string_view in, size_t at, bool flush, std::vector<INPUT_RECORD> &out) {
  if (at + 3 > in.size()) return flush ? in.size() : 0;
  int b = static_cast<unsigned char>(in[at]) - 32;
  int x = static_cast<unsigned char>(in[at + 1]) - 32;
  int y = static_cast<unsigned char>(in[at + 2]) - 32;
  if (b >= 0) Mouse(b, x, y, (b & 3) == 3 && !(b & 96), out);
  return at + 3;
}

void Decoder::DispatchCsi(const Csi &csi, std::vector<INPUT_RECORD> &out) {
  using Handler = void (Decoder::*)(const Csi &, std::vector<INPUT_RECORD> &);
  struct Route {
    char prefix;
    char intermediate;
    char final;
    Handler handler;
  };
  static constexpr Route kRoutes[] = {
      {0, 0, 'A', &Decoder::CsiKeyLetter},     // CSI 1 ; m A      Up
      {0, 0, 'B', &Decoder::CsiKeyLetter},     // CSI 1 ; m B      Down
      {0, 0, 'C', &Decoder::CsiKeyLetter},     // CSI 1 ; m C      Right
      {0, 0, 'D', &Decoder::CsiKeyLetter},     // CSI 1 ; m D      Left
      {0, 0, 'E', &Decoder::CsiKeyLetter},     // CSI 1 ; m E      keypad 5 (Begin)
      {0, 0, 'F', &Decoder::CsiKeyLetter},     // CSI 1 ; m F      End
      {0, 0, 'H', &Decoder::CsiKeyLetter},     // CSI 1 ; m H      Home
      {0, 0, 'P', &Decoder::CsiKeyLetter},     // CSI 1 ; m P      F1
      {0, 0, 'Q', &Decoder::CsiKeyLetter},     // CSI 1 ; m Q      F2
      {0, 0, 'R', &Decoder::CsiKeyLetter},     // CSI 1 ; m R      F3 (other R: a cursor report)
      {0, 0, 'S', &Decoder::CsiKeyLetter},     // CSI 1 ; m S      F4
      {0, 0, 'a', &Decoder::CsiKeyLetter},     // CSI a            Shift+Up (rxvt)
      {0, 0, 'b', &Decoder::CsiKeyLetter},     // CSI b            Shift+Down (rxvt)
      {0, 0, 'c', &Decoder::CsiKeyLetter},     // CSI c            Shift+Right (rxvt)
      {0, 0, 'd', &Decoder::CsiKeyLetter},     // CSI d            Shift+Left (rxvt)
      {0, 0, 'Z', &Decoder::CsiBackTab},       // CSI Z            Shift+Tab
      {0, 0, '~', &Decoder::CsiKeyTilde},      // CSI n ; m ~      editing and function keys, paste brackets
      {0, 0, '^', &Decoder::CsiKeyTilde},      // CSI n ^          Ctrl with an editing or function key (rxvt)
      {0, 0, '@', &Decoder::CsiKeyTilde},      // CSI n @          Ctrl+Shift with one (rxvt)
      {0, 0, 'u', &Decoder::CsiKeyKitty},      // CSI k:a ; m:e ; t u   kitty keyboard protocol key
      {0, 0, '_', &Decoder::CsiWin32Key},      // CSI Vk;Sc;Uc;Kd;Cs;Rc _   win32-input-mode key record
      {'<', 0, 'M', &Decoder::CsiMouseSgr},    // CSI < b ; x ; y M   SGR mouse press or motion
      {'<', 0, 'm', &Decoder::CsiMouseSgr},    // CSI < b ; x ; y m   SGR mouse release
      {0, 0, 'M', &Decoder::CsiMouseUrxvt},    // CSI b ; x ; y M  urxvt mouse
      {0, 0, 'I', &Decoder::CsiFocus},         // CSI I            focus in
      {0, 0, 'O', &Decoder::CsiFocus},         // CSI O            focus out
      {'?', 0, 'u', &Decoder::CsiQueryReply},  // CSI ? flags u    kitty keyboard flags
  };
  for (const Route &route : kRoutes) {
    if (route.final == csi.final && route.prefix == csi.prefix && route.intermediate == csi.intermediate) {
      (this->*route.handler)(csi, out);
      return;
    }
  }
}

void Decoder::CsiKeyLetter(const Csi &csi, std::vector<INPUT_RECORD> &out) {
  if (csi.final == 'R' && csi.Param(0, 1) != 1) return;
  bool rxvtShift = csi.final >= 'a' && csi.final <= 'd';
  const KeyInfo *key = LetterKey(rxvtShift ? char(csi.final - 'a' + 'A') : csi.final);
  DWORD state = ModifierState(csi.Sub(1, 0, 1)) | (rxvtShift ? SHIFT_PRESSED : 0);
  EmitKey(MakeKey(*key, state, KeyCharacter(key->vk, key->ch, false, state)), csi.Sub(1, 1, 0), out);
}

void Decoder::CsiBackTab(const Csi &csi, std::vector<INPUT_RECORD> &out) {
  static const KeyInfo &kTab = keys::FindKey(VK_TAB, false)->key;
  DWORD state = ModifierState(csi.Sub(1, 0, 1)) | SHIFT_PRESSED;
  EmitKey(MakeKey(kTab, state, KeyCharacter(VK_TAB, kTab.ch, false, state)), csi.Sub(1, 1, 0), out);
}

void Decoder::CsiKeyTilde(const Csi &csi, std::vector<INPUT_RECORD> &out) {
  int number = csi.Param(0, -1);
  if (number == 200) {  // CSI 200 ~: a bracketed paste starts
    inPaste_ = true;
    pasteLastCr_ = false;
    return;
  }
  if (number == 27) {  // CSI 27 ; m ; code ~: xterm's modifyOtherKeys
    CodeKey(uint32_t(std::max(0, csi.Param(2, 0))), -1, -1, csi.Param(1, 1), 0, -1, out);
    return;
  }
  const KeyInfo *key = TildeKey(number);
  DWORD state = ModifierState(csi.Sub(1, 0, 1));
  if (const KeyInfo *shifted = terminal_ == Terminal::kRxvt ? RxvtShiftedFunctionKey(number) : nullptr) {
    key = shifted;
    state |= SHIFT_PRESSED;
  }
  if (!key) return;
  if (csi.final == '^') state |= LEFT_CTRL_PRESSED;
  if (csi.final == '@') state |= LEFT_CTRL_PRESSED | SHIFT_PRESSED;
  EmitKey(MakeKey(*key, state, KeyCharacter(key->vk, key->ch, false, state)), csi.Sub(1, 1, 0), out);
}

void Decoder::CsiKeyKitty(const Csi &csi, std::vector<INPUT_RECORD> &out) {
  int code = csi.Sub(0, 0, -1);
  if (code < 0) return;
  CodeKey(uint32_t(code), csi.Sub(0, 1, -1), csi.Sub(0, 2, -1), csi.Sub(1, 0, 1), csi.Sub(1, 1, 0),
          csi.Sub(2, 0, -1), out);
}

// A key named by its code point (kitty's and xterm's modifyOtherKeys form):
// the unshifted character of the key, or a kitty functional key number.
// `shifted` and `base` are kitty's alternate keys (the shifted character,
// the key at that place on a US keyboard), `text` the character typed; each
// is -1 when absent.
void Decoder::CodeKey(uint32_t code, int shifted, int base, int modifiers, int eventType, int text,
                      std::vector<INPUT_RECORD> &out) {
  DWORD state = ModifierState(modifiers);
  if (const KeyInfo *key = KittyKey(code)) {
    if (kittyFlags_ & kKittyReportEvents) NoteKittyEvent(KeyIdentity(*key), eventType == 3 ? 3 : 1);
    DWORD own = ModifierKeyState(*key, WithSides(state), eventType);
    EmitKey(MakeKey(*key, own, KeyCharacter(key->vk, key->ch, false, own)), eventType, out);
    return;
  }
  state = WithSides(state);
  // Text keys: the virtual key from the key's own character where it is on a
  // US keyboard, else from the US key at its place; the scan code from the
  // place.
  KeyInfo info, place;
  DWORD unused;
  uint32_t lower = code >= 'A' && code <= 'Z' ? code + 32 : code;
  bool hasOwn = lower >= 0x20 && lower < 0x7F && AsciiKey(uint8_t(lower), &info, &unused);
  bool hasPlace = base >= 0x20 && base < 0x7F && AsciiKey(uint8_t(base), &place, &unused);
  if (!hasOwn) info = hasPlace ? place : KeyInfo{};
  if (hasPlace) info.scan = place.scan;
  unsigned char ch;
  uint32_t typed = lower;
  if (text >= 0) {
    ch = Cp437(uint32_t(text));
  } else {
    if (state & SHIFT_PRESSED) {
      unsigned char us = hasOwn ? ShiftedCharacter(info.vk) : 0;
      typed = shifted >= 0 ? uint32_t(shifted) : us ? us : typed;
    }
    // Caps Lock turns the case of letters only, Shift included.
    if ((state & CAPSLOCK_ON) && typed < 0x80 && isalpha(int(typed))) typed ^= 0x20;
    ch = KeyCharacter(info.vk, Cp437(typed), true, state);
  }
  if (text >= 0 && (state & kCtrl) && !(state & kAlt)) ch = KeyCharacter(info.vk, ch, true, state);
  KEY_EVENT_RECORD key = MakeKey(info, state, ch);
  uint32_t cp = text >= 0 ? uint32_t(text) : typed;
  if (ch != 0 && ch == Cp437(cp)) PutCharacter(key, cp);  // not a control character Ctrl made
  EmitKey(key, eventType, out);
}

void Decoder::CsiWin32Key(const Csi &csi, std::vector<INPUT_RECORD> &out) {
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  KEY_EVENT_RECORD &key = record.Event.KeyEvent;
  key.wVirtualKeyCode = WORD(csi.Param(0, 0));
  key.wVirtualScanCode = WORD(csi.Param(1, 0));
  int uc = csi.Param(2, 0);
  if (uc != 0) PutCharacter(key, uint32_t(uc));
  key.bKeyDown = csi.Param(3, 0) != 0 ? TRUE : FALSE;
  key.dwControlKeyState = DWORD(csi.Param(4, 0));
  key.wRepeatCount = WORD(std::min(csi.Param(5, 1), 0xFFFF));
  out.push_back(record);
}

void Decoder::CsiMouseSgr(const Csi &csi, std::vector<INPUT_RECORD> &out) {
  if (csi.count != 3) return;
  Mouse(csi.Param(0, 0), csi.Param(1, 1), csi.Param(2, 1), csi.final == 'm', out);
}

void Decoder::CsiMouseUrxvt(const Csi &csi, std::vector<INPUT_RECORD> &out) {
  if (csi.count != 3) return;
  int b = csi.Param(0, 0) - 32;
  if (b < 0) return;
  Mouse(b, csi.Param(1, 1), csi.Param(2, 1), (b & 3) == 3 && !(b & 96), out);
}

void Decoder::CsiFocus(const Csi &csi, std::vector<INPUT_RECORD> &out) {
  if (csi.count != 0) return;
  // Keys held when the focus goes send their releases to the window that
  // has it now, not here.
  if (csi.final == 'O') kittyDown_.clear();
  INPUT_RECORD record{};
  record.EventType = FOCUS_EVENT;
  record.Event.FocusEvent.bSetFocus = csi.final == 'I' ? TRUE : FALSE;
  out.push_back(record);
}

void Decoder::CsiQueryReply(const Csi &csi, std::vector<INPUT_RECORD> &) {
  if (csi.final == 'u') replies_.kittyFlags = csi.Param(0, 0);
}

// A mouse report in xterm's button code: low two bits the button (0 left,
// 1 middle, 2 right, 3 none), +4 Shift, +8 Alt, +16 Ctrl, +32 motion, +64
// wheel (buttons 4..7), +128 buttons 8 and up. `x` and `y` are 1-based cells.
void Decoder::Mouse(int code, int x, int y, bool release, std::vector<INPUT_RECORD> &out) {
  COORD pos{ClampShort(long(std::clamp(x, 1, 32768)) - 1 + origin_.X),
            ClampShort(long(std::clamp(y, 1, 32768)) - 1 + origin_.Y)};
  DWORD state = 0;
  if (code & 4) state |= SHIFT_PRESSED;
  if (code & 8) state |= LEFT_ALT_PRESSED;
  if (code & 16) state |= LEFT_CTRL_PRESSED;
  auto emit = [&](DWORD buttons, DWORD flags) {
    INPUT_RECORD record{};
    record.EventType = MOUSE_EVENT;
    record.Event.MouseEvent = {pos, buttons, state, flags};
    out.push_back(record);
  };
  int low = code & 3;
  if ((code & 64) && (code & 32)) {
    // Motion with a wheel button "held" (rxvt-unicode after a turn): a move.
    mousePos_ = pos;
    emit(buttons_, MOUSE_MOVED);
    return;
  }
  if (code & 64) {
    if (code & 128) return;
    DWORD amount = (low == 0 || low == 3) ? kWheelForward : kWheelBackward;
    if (!SameCell(pos, mousePos_)) emit(buttons_, MOUSE_MOVED);
    mousePos_ = pos;
    emit(buttons_ | (amount << 16), low < 2 ? MOUSE_WHEELED : MOUSE_HWHEELED);
    return;
  }
  static constexpr DWORD kButtons[4] = {FROM_LEFT_1ST_BUTTON_PRESSED, FROM_LEFT_2ND_BUTTON_PRESSED,
                                        RIGHTMOST_BUTTON_PRESSED, 0};
  static constexpr DWORD kExtraButtons[4] = {FROM_LEFT_3RD_BUTTON_PRESSED, FROM_LEFT_4TH_BUTTON_PRESSED, 0,
                                             0};
  DWORD button = (code & 128) ? kExtraButtons[low] : kButtons[low];
  if ((code & 32) && !release) {
    // Motion says which button is down; it mends a press or release missed.
    if (button)
      buttons_ |= button;
    else if (!(code & 128))
      buttons_ = 0;
    mousePos_ = pos;
    emit(buttons_, MOUSE_MOVED);
    return;
  }
  if (!SameCell(pos, mousePos_)) emit(buttons_, MOUSE_MOVED);
  mousePos_ = pos;
  if (release) {
    buttons_ = button ? buttons_ & ~button : 0;
    emit(buttons_, 0);
    return;
  }
  if (!button) return;
  bool isDouble = button == lastPressButton_ && SameCell(pos, lastPressPos_) && !lastPressWasDouble_ &&
                  nowMs_ - lastPressMs_ <= uint64_t(kDoubleClickMs);
  lastPressButton_ = button;
  lastPressPos_ = pos;
  lastPressMs_ = nowMs_;
  lastPressWasDouble_ = isDouble;
  buttons_ |= button;
  emit(buttons_, isDouble ? DOUBLE_CLICK : 0);
}

size_t Decoder::ParseSs3(std::string_view in, bool flush, std::vector<INPUT_RECORD> &out) {
  // SS3 keys: ESC O X, some terminals with a modifier digit before X.
  int modifiers = 1;
  size_t i = 2;
  for (; i < in.size() && i < kMaxCsi; i++) {
    unsigned char b = static_cast<unsigned char>(in[i]);
    if (b >= '0' && b <= '9')
      modifiers = std::min(kMaxParamValue, (i == 2 || in[i - 1] == ';' ? 0 : modifiers * 10) + (b - '0'));
    else if (b != ';')
      break;
  }
  if (i == in.size()) {
    if (!flush) return 0;
    return in.size() == 2 ? AltKey('O', out) : in.size();
  }
  unsigned char final = static_cast<unsigned char>(in[i]);
  if (!IsFinalByte(final)) return i == 2 ? AltKey('O', out) : i;
  // rxvt sends Ctrl with an arrow as SS3 a..d.
  bool rxvtCtrl = final >= 'a' && final <= 'd';
  const KeyInfo *key = LetterKey(rxvtCtrl ? char(final - 'a' + 'A') : char(final));
  if (!key && (terminal_ == Terminal::kRxvt || terminal_ == Terminal::kSt))
    key = KeypadNumLockOffKey(char(final));
  if (!key) key = KeypadKey(char(final));
  if (key) {
    DWORD state = ModifierState(modifiers) | (rxvtCtrl ? LEFT_CTRL_PRESSED : 0);
    EmitTap(MakeKey(*key, state, KeyCharacter(key->vk, key->ch, false, state)), out);
  }
  return i + 1;
}

size_t Decoder::ParseString(std::string_view in, bool flush, std::vector<INPUT_RECORD> &out) {
  for (size_t i = 2; i < in.size(); i++) {
    if (i >= kMaxString) {
      skipping_ = Skip::String;
      return i;
    }
    if (in[i] == kBel) {
      StringReply(in[1], in.substr(2, i - 2));
      return i + 1;
    }
    if (in[i] != kEsc) continue;
    if (i + 1 == in.size()) break;
    if (in[i + 1] != '\\') return i;          // another ESC cuts the string off
    StringReply(in[1], in.substr(2, i - 2));  // ESC \ is ST
    return i + 2;
  }
  if (!flush) return 0;
  return in.size() == 2 ? AltKey(in[1], out) : in.size();
}

// One hexadecimal colour component of 1 to 4 digits, scaled to 8 bits.
static int ColourComponent(std::string_view digits) {
  if (digits.empty() || digits.size() > 4) return -1;
  int v = 0;
  for (char c : digits) {
    if (!isxdigit(static_cast<unsigned char>(c))) return -1;
    v = v * 16 + (isdigit(static_cast<unsigned char>(c)) ? c - '0' : (tolower(c) - 'a' + 10));
  }
  int bits = 4 * int(digits.size());
  return bits >= 8 ? v >> (bits - 8) : v * 17;
}

// The answer to a palette query, OSC 4 ; i ; rgb:r/g/b: slot i's colour.
void Decoder::StringReply(char introducer, std::string_view body) {
  if (introducer != ']' || body.substr(0, 2) != "4;") return;
  body.remove_prefix(2);
  size_t semi = body.find(';');
  if (semi == std::string_view::npos || semi == 0 || semi > 3) return;
  int slot = 0;
  for (char c : body.substr(0, semi)) {
    if (!isdigit(static_cast<unsigned char>(c))) return;
    slot = slot * 10 + (c - '0');
  }
  std::string_view colour = body.substr(semi + 1);
  if (slot >= 16 || colour.substr(0, 4) != "rgb:") return;
  colour.remove_prefix(4);
  int rgb[3];
  for (int c = 0; c < 3; c++) {
    size_t slash = c < 2 ? colour.find('/') : colour.size();
    if (slash == std::string_view::npos) return;
    rgb[c] = ColourComponent(colour.substr(0, slash));
    if (rgb[c] < 0) return;
    colour.remove_prefix(std::min(colour.size(), slash + 1));
  }
  replies_.palette[slot] = rgb[0] | rgb[1] << 8 | rgb[2] << 16;
}

// Skips the rest of an over-long sequence: a CSI up to its final byte, a
// string up to its terminator. Stops early at anything that cannot belong to
// it, which is then parsed afresh.
size_t Decoder::SkipLong(std::string_view in) {
  for (size_t i = 0; i < in.size(); i++) {
    unsigned char b = static_cast<unsigned char>(in[i]);
    if (skipping_ == Skip::Csi) {
      if (IsCsiParamByte(b) || IsIntermediateByte(b)) continue;
      skipping_ = Skip::None;
      return IsFinalByte(b) ? i + 1 : i;
    }
    if (b == uint8_t(kBel)) {
      skipping_ = Skip::None;
      return i + 1;
    }
    if (b != uint8_t(kEsc)) continue;
    if (i + 1 == in.size()) return i;  // wait for what follows the ESC
    skipping_ = Skip::None;
    return in[i + 1] == '\\' ? i + 2 : i;
  }
  return in.size();
}

// Inside a bracketed paste every byte is text up to ESC [ 201 ~. Line ends
// become Enter (CR LF once), tabs Tab; other controls and escapes are
// dropped, so pasted text can never act as a sequence.
size_t Decoder::ParsePaste(std::string_view in, std::vector<INPUT_RECORD> &out) {
  if (in[0] == kEsc) {
    if (in.substr(0, kPasteEnd.size()) == kPasteEnd) {
      inPaste_ = false;
      return kPasteEnd.size();
    }
    if (kPasteEnd.substr(0, in.size()) == in) return 0;
    return 1;
  }
  uint32_t cp;
  size_t used = DecodeUtf8(in, false, &cp);
  if (used == 0) return 0;
  bool afterCr = pasteLastCr_;
  pasteLastCr_ = cp == '\r';
  if (cp == '\n') {
    if (afterCr) return used;
    cp = '\r';
  }
  if ((cp < 0x20 && cp != '\r' && cp != '\t') || cp == 0x7F) return used;
  EmitTap(TextKey(cp), out);
  return used;
}

}  // namespace decoder
