// SDL's events into records without a display: what X under Xvfb does not
// readily send (text from an input method, several characters for one key,
// a smooth wheel) and the choices made between a key and its text.
#include "platform/posix/window/events.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

SDL_Event Key(Uint32 type, SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod = 0) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.scancode = scancode;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  return e;
}

SDL_Event Text(const char *utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  snprintf(e.text.text, sizeof e.text.text, "%s", utf8);
  return e;
}

SDL_Event Wheel(float x, float y) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.preciseX = x;
  e.wheel.preciseY = y;
  e.wheel.mouseX = 20;  // cell (2, 1)
  e.wheel.mouseY = 20;
  return e;
}

std::string Describe(const INPUT_RECORD &r) {
  char line[80];
  if (r.EventType == KEY_EVENT) {
    const KEY_EVENT_RECORD &k = r.Event.KeyEvent;
    snprintf(line, sizeof line, "%s %02X %02X %04X %04X", k.bKeyDown ? "down" : "up", k.wVirtualKeyCode,
             k.wVirtualScanCode, unsigned(k.uChar.UnicodeChar), unsigned(k.dwControlKeyState));
  } else if (r.EventType == MOUSE_EVENT) {
    const MOUSE_EVENT_RECORD &m = r.Event.MouseEvent;
    snprintf(line, sizeof line, "mouse %d %d %08X %X", m.dwMousePosition.X, m.dwMousePosition.Y,
             unsigned(m.dwButtonState), unsigned(m.dwEventFlags));
  } else {
    snprintf(line, sizeof line, "type %d", r.EventType);
  }
  return line;
}

struct Case {
  const char *name;
  bool unicode;
  std::vector<SDL_Event> events;
  std::vector<std::string> records;
};

TEST(WindowEvents, KeysTextAndWheelsAsRecords) {
  const SDL_Scancode A = SDL_SCANCODE_A, One = SDL_SCANCODE_1;
  const Case cases[] = {
      {"a key and its text, in code page 437",
       false,
       {Key(SDL_KEYDOWN, A, 'a'), Text("\xC3\xA9"), Key(SDL_KEYUP, A, 'a')},
       {"down 41 1E 0082 0000", "up 41 1E 0082 0000"}},
      {"the same under UTF-8",
       true,
       {Key(SDL_KEYDOWN, A, 'a'), Text("\xE2\x82\xAC"), Key(SDL_KEYUP, A, 'a')},
       {"down 41 1E 20AC 0000", "up 41 1E 20AC 0000"}},
      {"a character code page 437 lacks",
       false,
       {Key(SDL_KEYDOWN, A, 'a'), Text("\xE2\x82\xAC")},
       {"down 41 1E 003F 0000"}},
      {"text an input method commits with no key",
       false,
       {Text("\xC3\xA9")},
       {"down 00 00 0082 0000", "up 00 00 0082 0000"}},
      {"two characters for one key: the second on records of its own",
       false,
       {Key(SDL_KEYDOWN, A, 'a'), Text("ab")},
       {"down 41 1E 0061 0000", "down 00 00 0062 0000", "up 00 00 0062 0000"}},
      {"Ctrl takes the text away from a text key",
       false,
       {Key(SDL_KEYDOWN, One, '1', KMOD_LCTRL), Text("1"), Key(SDL_KEYUP, One, '1', KMOD_LCTRL)},
       {"down 31 02 0000 0008", "up 31 02 0000 0008"}},
      {"a key with no text before the next key",
       false,
       {Key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN), Key(SDL_KEYDOWN, SDL_SCANCODE_F1, SDLK_F1)},
       {"down 0D 1C 000D 0000", "down 70 3B 0000 0000"}},
      {"a key SDL knows and Windows does not", false, {Key(SDL_KEYDOWN, SDL_SCANCODE_F13, SDLK_F13)}, {}},
      {"a smooth wheel's half notch, down and to the left",
       false,
       {Wheel(-0.5f, -0.5f)},
       {"mouse 2 1 00000000 1", "mouse 2 1 FFC40000 4", "mouse 2 1 FFC40000 8"}},
  };
  for (const Case &c : cases) {
    window_events::Translator translator;
    translator.SetUnicodeCharacters(c.unicode);
    window_events::Geometry geometry;
    std::vector<INPUT_RECORD> out;
    for (const SDL_Event &e : c.events) translator.Translate(e, geometry, true, out);
    translator.Flush(out);
    std::vector<std::string> got;
    for (const INPUT_RECORD &r : out) got.push_back(Describe(r));
    EXPECT_EQ(got, c.records) << c.name;
  }
}

}  // namespace
