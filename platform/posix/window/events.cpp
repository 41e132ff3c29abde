// SDL events into console input records.
#include "platform/posix/window/events.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/posix/cp437.h"
#include "platform/posix/keys.h"

namespace window_events {

namespace {

struct ScancodeEntry {
  SDL_Scancode scancode;
  WORD vk;  // side-specific for Shift, Ctrl and Alt; the keypad's with Num Lock on
  bool enhanced;
};

// SDL's name for each key of the keyboard, and the key's name in the
// shared table. The keypad's digits and decimal point are looked up again
// as the editing keys they are marked with when Num Lock is off.
constexpr ScancodeEntry kScancodes[] = {
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE, false},
    {SDL_SCANCODE_GRAVE, VK_OEM_3, false},
    {SDL_SCANCODE_1, '1', false},
    {SDL_SCANCODE_2, '2', false},
    {SDL_SCANCODE_3, '3', false},
    {SDL_SCANCODE_4, '4', false},
    {SDL_SCANCODE_5, '5', false},
    {SDL_SCANCODE_6, '6', false},
    {SDL_SCANCODE_7, '7', false},
    {SDL_SCANCODE_8, '8', false},
    {SDL_SCANCODE_9, '9', false},
    {SDL_SCANCODE_0, '0', false},
    {SDL_SCANCODE_MINUS, VK_OEM_MINUS, false},
    {SDL_SCANCODE_EQUALS, VK_OEM_PLUS, false},
    {SDL_SCANCODE_BACKSPACE, VK_BACK, false},
    {SDL_SCANCODE_TAB, VK_TAB, false},
    {SDL_SCANCODE_Q, 'Q', false},
    {SDL_SCANCODE_W, 'W', false},
    {SDL_SCANCODE_E, 'E', false},
    {SDL_SCANCODE_R, 'R', false},
    {SDL_SCANCODE_T, 'T', false},
    {SDL_SCANCODE_Y, 'Y', false},
    {SDL_SCANCODE_U, 'U', false},
    {SDL_SCANCODE_I, 'I', false},
    {SDL_SCANCODE_O, 'O', false},
    {SDL_SCANCODE_P, 'P', false},
    {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4, false},
    {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6, false},
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5, false},
    {SDL_SCANCODE_NONUSHASH, VK_OEM_5, false},
    {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL, false},
    {SDL_SCANCODE_A, 'A', false},
    {SDL_SCANCODE_S, 'S', false},
    {SDL_SCANCODE_D, 'D', false},
    {SDL_SCANCODE_F, 'F', false},
    {SDL_SCANCODE_G, 'G', false},
    {SDL_SCANCODE_H, 'H', false},
    {SDL_SCANCODE_J, 'J', false},
    {SDL_SCANCODE_K, 'K', false},
    {SDL_SCANCODE_L, 'L', false},
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1, false},
    {SDL_SCANCODE_APOSTROPHE, VK_OEM_7, false},
    {SDL_SCANCODE_RETURN, VK_RETURN, false},
    {SDL_SCANCODE_LSHIFT, VK_LSHIFT, false},
    {SDL_SCANCODE_Z, 'Z', false},
    {SDL_SCANCODE_X, 'X', false},
    {SDL_SCANCODE_C, 'C', false},
    {SDL_SCANCODE_V, 'V', false},
    {SDL_SCANCODE_B, 'B', false},
    {SDL_SCANCODE_N, 'N', false},
    {SDL_SCANCODE_M, 'M', false},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA, false},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD, false},
    {SDL_SCANCODE_SLASH, VK_OEM_2, false},
    {SDL_SCANCODE_RSHIFT, VK_RSHIFT, false},
    {SDL_SCANCODE_LCTRL, VK_LCONTROL, false},
    {SDL_SCANCODE_LGUI, VK_LWIN, true},
    {SDL_SCANCODE_LALT, VK_LMENU, false},
    {SDL_SCANCODE_SPACE, VK_SPACE, false},
    {SDL_SCANCODE_RALT, VK_RMENU, true},
    {SDL_SCANCODE_RGUI, VK_RWIN, true},
    {SDL_SCANCODE_APPLICATION, VK_APPS, true},
    {SDL_SCANCODE_RCTRL, VK_RCONTROL, true},
    {SDL_SCANCODE_F1, VK_F1, false},
    {SDL_SCANCODE_F2, VK_F2, false},
    {SDL_SCANCODE_F3, VK_F3, false},
    {SDL_SCANCODE_F4, VK_F4, false},
    {SDL_SCANCODE_F5, VK_F5, false},
    {SDL_SCANCODE_F6, VK_F6, false},
    {SDL_SCANCODE_F7, VK_F7, false},
    {SDL_SCANCODE_F8, VK_F8, false},
    {SDL_SCANCODE_F9, VK_F9, false},
    {SDL_SCANCODE_F10, VK_F10, false},
    {SDL_SCANCODE_F11, VK_F11, false},
    {SDL_SCANCODE_F12, VK_F12, false},
    {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT, true},
    {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL, false},
    {SDL_SCANCODE_PAUSE, VK_PAUSE, false},
    {SDL_SCANCODE_INSERT, VK_INSERT, true},
    {SDL_SCANCODE_HOME, VK_HOME, true},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR, true},
    {SDL_SCANCODE_DELETE, VK_DELETE, true},
    {SDL_SCANCODE_END, VK_END, true},
    {SDL_SCANCODE_PAGEDOWN, VK_NEXT, true},
    {SDL_SCANCODE_UP, VK_UP, true},
    {SDL_SCANCODE_LEFT, VK_LEFT, true},
    {SDL_SCANCODE_DOWN, VK_DOWN, true},
    {SDL_SCANCODE_RIGHT, VK_RIGHT, true},
    {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK, true},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE, true},
    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY, false},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT, false},
    {SDL_SCANCODE_KP_PLUS, VK_ADD, false},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN, true},
    {SDL_SCANCODE_KP_0, VK_NUMPAD0, false},
    {SDL_SCANCODE_KP_1, VK_NUMPAD1, false},
    {SDL_SCANCODE_KP_2, VK_NUMPAD2, false},
    {SDL_SCANCODE_KP_3, VK_NUMPAD3, false},
    {SDL_SCANCODE_KP_4, VK_NUMPAD4, false},
    {SDL_SCANCODE_KP_5, VK_NUMPAD5, false},
    {SDL_SCANCODE_KP_6, VK_NUMPAD6, false},
    {SDL_SCANCODE_KP_7, VK_NUMPAD7, false},
    {SDL_SCANCODE_KP_8, VK_NUMPAD8, false},
    {SDL_SCANCODE_KP_9, VK_NUMPAD9, false},
    {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL, false},
};

struct KeypadNavigation {
  WORD digitVk;
  WORD navigationVk;
};

constexpr KeypadNavigation kKeypadNavigation[] = {
    {VK_NUMPAD0, VK_INSERT}, {VK_NUMPAD1, VK_END},   {VK_NUMPAD2, VK_DOWN},   {VK_NUMPAD3, VK_NEXT},
    {VK_NUMPAD4, VK_LEFT},   {VK_NUMPAD5, VK_CLEAR}, {VK_NUMPAD6, VK_RIGHT},  {VK_NUMPAD7, VK_HOME},
    {VK_NUMPAD8, VK_UP},     {VK_NUMPAD9, VK_PRIOR}, {VK_DECIMAL, VK_DELETE},
};

// A key whose character is printable gets it from text input, as typed in
// the user's layout; the others (Enter, Tab, Escape, Backspace) type their
// own.
bool TypesText(const keys::PhysicalKey &key) { return key.key.ch >= 0x20; }

// The character a key has before text input comes, and keeps when none
// comes. With Ctrl a text key types its C0 control or nothing; a functional
// key keeps its own character.
unsigned char OwnCharacter(const keys::PhysicalKey &key, WORD vk, DWORD state) {
  if (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) {
    int ch = keys::CtrlCharacter(vk, state & SHIFT_PRESSED);
    if (ch >= 0) return static_cast<unsigned char>(ch);
  }
  return TypesText(key) ? 0 : key.key.ch;
}

// Decodes one UTF-8 character at `*p`, moving past it; U+FFFD for a bad one.
uint32_t NextCodePoint(const char **p) {
  const unsigned char *s = reinterpret_cast<const unsigned char *>(*p);
  uint32_t cp = s[0];
  int extra = cp < 0x80 ? 0 : (cp >> 5) == 6 ? 1 : (cp >> 4) == 14 ? 2 : (cp >> 3) == 30 ? 3 : -1;
  if (extra < 0) {
    (*p)++;
    return 0xFFFD;
  }
  cp &= 0x7Fu >> extra;
  for (int i = 1; i <= extra; i++) {
    if ((s[i] & 0xC0) != 0x80) {
      *p += i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (s[i] & 0x3F);
  }
  *p += extra + 1;
  return cp;
}

// Character `cp` as a record carries it: its code page 437 byte ('?' when
// it has none), or under UTF-8 its UTF-16 unit.
WCHAR CodePageCharacter(uint32_t cp, bool unicode) {
  if (unicode) return WCHAR(cp > 0xFFFF ? 0xFFFD : cp);
  int b = cp437::FromUnicode(cp);
  return b < 0 ? WCHAR('?') : WCHAR(b);
}

INPUT_RECORD KeyRecord(bool down, WORD vk, WORD scan, WCHAR ch, DWORD state) {
  INPUT_RECORD r{};
  r.EventType = KEY_EVENT;
  KEY_EVENT_RECORD &k = r.Event.KeyEvent;
  k.bKeyDown = down ? TRUE : FALSE;
  k.wRepeatCount = 1;
  k.wVirtualKeyCode = vk;
  k.wVirtualScanCode = scan;
  k.uChar.UnicodeChar = ch;  // a code page 437 byte is its low byte
  k.dwControlKeyState = state;
  return r;
}

constexpr DWORD kWheelNotch = 120;

DWORD ButtonBit(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return FROM_LEFT_1ST_BUTTON_PRESSED;
    case SDL_BUTTON_RIGHT:
      return RIGHTMOST_BUTTON_PRESSED;
    case SDL_BUTTON_MIDDLE:
      return FROM_LEFT_2ND_BUTTON_PRESSED;
    case SDL_BUTTON_X1:
      return FROM_LEFT_3RD_BUTTON_PRESSED;
    case SDL_BUTTON_X2:
      return FROM_LEFT_4TH_BUTTON_PRESSED;
    default:
      return 0;
  }
}

// The cell under pixel (x, y), kept inside the window: a drag that leaves
// the window still reports its nearest cell.
COORD CellAt(const Geometry &g, int x, int y) {
  int cx = std::clamp(x / std::max(g.cellWidth, 1), 0, std::max(g.columns - 1, 0));
  int cy = std::clamp(y / std::max(g.cellHeight, 1), 0, std::max(g.rows - 1, 0));
  return COORD{SHORT(g.origin.X + cx), SHORT(g.origin.Y + cy)};
}

INPUT_RECORD MouseRecord(COORD cell, DWORD buttons, DWORD flags) {
  INPUT_RECORD r{};
  r.EventType = MOUSE_EVENT;
  r.Event.MouseEvent.dwMousePosition = cell;
  r.Event.MouseEvent.dwButtonState = buttons;
  r.Event.MouseEvent.dwControlKeyState = ControlKeyState(Uint16(SDL_GetModState()));
  r.Event.MouseEvent.dwEventFlags = flags;
  return r;
}

// A wheel turn of `amount` notches in the high word of the button state,
// as Windows gives it: 120 a notch, forward (away from the user) or right
// positive.
DWORD WheelDelta(float amount) {
  long delta = std::lround(double(amount) * kWheelNotch);
  delta = std::clamp(delta, -32768L, 32767L);
  return DWORD(uint16_t(int16_t(delta))) << 16;
}

}  // namespace

const keys::PhysicalKey *KeyOfScancode(SDL_Scancode scancode, DWORD state) {
  const ScancodeEntry *entry = nullptr;
  for (const ScancodeEntry &e : kScancodes)
    if (e.scancode == scancode) entry = &e;
  if (!entry) return nullptr;
  WORD vk = entry->vk;
  if (!(state & NUMLOCK_ON) || (state & SHIFT_PRESSED))
    for (const KeypadNavigation &n : kKeypadNavigation)
      if (n.digitVk == vk) vk = n.navigationVk;
  return keys::FindKey(vk, entry->enhanced);
}

WORD VirtualKeyOf(const keys::PhysicalKey &key, SDL_Keycode keycode) {
  if (key.block == keys::Block::kMain && keycode >= 'a' && keycode <= 'z') return WORD(keycode - 'a' + 'A');
  return key.key.vk;
}

DWORD ControlKeyState(Uint16 mod) {
  DWORD state = 0;
  if (mod & KMOD_SHIFT) state |= SHIFT_PRESSED;
  if (mod & KMOD_LCTRL) state |= LEFT_CTRL_PRESSED;
  if (mod & KMOD_RCTRL) state |= RIGHT_CTRL_PRESSED;
  if (mod & KMOD_LALT) state |= LEFT_ALT_PRESSED;
  if (mod & KMOD_RALT) state |= RIGHT_ALT_PRESSED;
  if (mod & KMOD_NUM) state |= NUMLOCK_ON;
  if (mod & KMOD_CAPS) state |= CAPSLOCK_ON;
  if (mod & KMOD_SCROLL) state |= SCROLLLOCK_ON;
  return state;
}

void Translator::KeyDown(const SDL_KeyboardEvent &e, std::vector<INPUT_RECORD> &out) {
  Flush(out);
  DWORD state = ControlKeyState(e.keysym.mod);
  const keys::PhysicalKey *key = KeyOfScancode(e.keysym.scancode, state);
  if (!key) return;
  if (key->key.enhanced) state |= ENHANCED_KEY;
  WORD vk = VirtualKeyOf(*key, e.keysym.sym);
  pendingRecord_ = KeyRecord(true, vk, key->key.scan, OwnCharacter(*key, vk, state), state);
  pendingScancode_ = e.keysym.scancode;
  // With Ctrl a text key types its control character or nothing, whatever
  // text the layout makes of it.
  pendingTextKey_ = TypesText(*key) && !(state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED));
  pending_ = true;
}

void Translator::Flush(std::vector<INPUT_RECORD> &out) {
  if (!pending_) return;
  pending_ = false;
  downChar_[pendingScancode_] = pendingRecord_.Event.KeyEvent.uChar.UnicodeChar;
  out.push_back(pendingRecord_);
}

void Translator::KeyUp(const SDL_KeyboardEvent &e, std::vector<INPUT_RECORD> &out) {
  Flush(out);
  DWORD state = ControlKeyState(e.keysym.mod);
  const keys::PhysicalKey *key = KeyOfScancode(e.keysym.scancode, state);
  if (!key) return;
  if (key->key.enhanced) state |= ENHANCED_KEY;
  WCHAR ch = downChar_[e.keysym.scancode];
  downChar_[e.keysym.scancode] = 0;
  out.push_back(KeyRecord(false, VirtualKeyOf(*key, e.keysym.sym), key->key.scan, ch, state));
}

// The first character goes on the key-down waiting for it; any further
// ones (a composition of several), or text with no key (an input method),
// come as records of their own with no key, down then up.
void Translator::Text(const char *utf8, std::vector<INPUT_RECORD> &out) {
  const char *p = utf8;
  if (pending_ && *p) {
    uint32_t cp = NextCodePoint(&p);
    if (pendingTextKey_) pendingRecord_.Event.KeyEvent.uChar.UnicodeChar = CodePageCharacter(cp, unicode_);
    Flush(out);
  }
  while (*p) {
    WCHAR ch = CodePageCharacter(NextCodePoint(&p), unicode_);
    DWORD state = ControlKeyState(Uint16(SDL_GetModState()));
    out.push_back(KeyRecord(true, 0, 0, ch, state));
    out.push_back(KeyRecord(false, 0, 0, ch, state));
  }
}

void Translator::Mouse(const SDL_Event &e, const Geometry &g, std::vector<INPUT_RECORD> &out) {
  if (e.type == SDL_MOUSEMOTION) {
    COORD cell = CellAt(g, e.motion.x, e.motion.y);
    if (cell.X == mouseCell_.X && cell.Y == mouseCell_.Y) return;
    mouseCell_ = cell;
    out.push_back(MouseRecord(cell, buttons_, MOUSE_MOVED));
    return;
  }
  if (e.type == SDL_MOUSEWHEEL) {
    COORD cell = CellAt(g, e.wheel.mouseX, e.wheel.mouseY);
    if (cell.X != mouseCell_.X || cell.Y != mouseCell_.Y) {
      mouseCell_ = cell;
      out.push_back(MouseRecord(cell, buttons_, MOUSE_MOVED));
    }
    if (e.wheel.preciseY != 0)
      out.push_back(MouseRecord(mouseCell_, buttons_ | WheelDelta(e.wheel.preciseY), MOUSE_WHEELED));
    if (e.wheel.preciseX != 0)
      out.push_back(MouseRecord(mouseCell_, buttons_ | WheelDelta(e.wheel.preciseX), MOUSE_HWHEELED));
    return;
  }
  DWORD bit = ButtonBit(e.button.button);
  if (!bit) return;
  COORD cell = CellAt(g, e.button.x, e.button.y);
  if (cell.X != mouseCell_.X || cell.Y != mouseCell_.Y) {
    mouseCell_ = cell;
    out.push_back(MouseRecord(cell, buttons_, MOUSE_MOVED));
  }
  if (e.type == SDL_MOUSEBUTTONDOWN) {
    buttons_ |= bit;
    // SDL counts clicks in the system's double-click time; Windows calls
    // the second of each pair a double click.
    out.push_back(MouseRecord(cell, buttons_, e.button.clicks % 2 == 0 ? DOUBLE_CLICK : 0));
  } else {
    buttons_ &= ~bit;
    out.push_back(MouseRecord(cell, buttons_, 0));
  }
}

void Translator::Translate(const SDL_Event &e, const Geometry &g, bool mouse,
                           std::vector<INPUT_RECORD> &out) {
  switch (e.type) {
    case SDL_KEYDOWN:
      KeyDown(e.key, out);
      break;
    case SDL_KEYUP:
      KeyUp(e.key, out);
      break;
    case SDL_TEXTINPUT:
      Text(e.text.text, out);
      break;
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
      Flush(out);
      if (mouse) Mouse(e, g, out);
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        Flush(out);
        INPUT_RECORD r{};
        r.EventType = FOCUS_EVENT;
        r.Event.FocusEvent.bSetFocus = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ? TRUE : FALSE;
        out.push_back(r);
      }
      break;
    default:
      break;
  }
}

}  // namespace window_events
