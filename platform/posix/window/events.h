// SDL's input events as the console input records a Windows console window
// gives for the same keys, buttons and focus changes. Keys go by SDL's
// scancodes (the physical key, as Windows' scan codes do), their characters
// by SDL's text input, so a layout other than US types its own characters.
#pragma once

#include <SDL.h>

#include <vector>

#include "platform/platform.h"
#include "platform/posix/keys.h"

namespace window_events {

// The key of the shared table (platform/posix/keys.h) at the place of the
// physical key `scancode`, in control-key state `state`: the keypad's digits
// and decimal point are editing keys when Num Lock is off or Shift is held.
// Null for a key Windows has no code for.
const keys::PhysicalKey *KeyOfScancode(SDL_Scancode scancode, DWORD state);

// The virtual-key code of `key` in the user's layout, where SDL's `keycode`
// says what it types: a key of the main block that types a letter is that
// letter (Q on an AZERTY keyboard's A key, as on Windows); the scan code
// stays the physical key's.
WORD VirtualKeyOf(const keys::PhysicalKey &key, SDL_Keycode keycode);

// Windows' control-key state for SDL's modifier and lock bits.
DWORD ControlKeyState(Uint16 mod);

// Where the window's cells are: their size in pixels and the buffer
// coordinates of the top-left cell.
struct Geometry {
  int cellWidth = 8;
  int cellHeight = 16;
  int columns = 80;
  int rows = 25;
  COORD origin{};
};

// Turns a stream of SDL events into records. A key-down waits for the text
// input event SDL sends right after it, so that the record carries the
// character typed; `Flush` sends one still waiting.
class Translator {
 public:
  // `mouse`: whether mouse records are wanted (the input mode's mouse input
  // on and quick edit off).
  void Translate(const SDL_Event &event, const Geometry &geometry, bool mouse,
                 std::vector<INPUT_RECORD> &out);
  void Flush(std::vector<INPUT_RECORD> &out);
  // Forgets the buttons held (focus moved elsewhere while they were down).
  void ResetMouse() { buttons_ = 0; }
  // The characters records carry: code page 437 bytes, or with `on` UTF-16
  // (a console in code page 65001).
  void SetUnicodeCharacters(bool on) { unicode_ = on; }

 private:
  void KeyDown(const SDL_KeyboardEvent &key, std::vector<INPUT_RECORD> &out);
  void KeyUp(const SDL_KeyboardEvent &key, std::vector<INPUT_RECORD> &out);
  void Text(const char *utf8, std::vector<INPUT_RECORD> &out);
  void Mouse(const SDL_Event &event, const Geometry &geometry, std::vector<INPUT_RECORD> &out);

  bool pending_ = false;
  INPUT_RECORD pendingRecord_{};
  SDL_Scancode pendingScancode_ = SDL_SCANCODE_UNKNOWN;
  bool pendingTextKey_ = false;  // its character comes from text input
  // The character each key typed when it went down, for its key-up.
  WCHAR downChar_[SDL_NUM_SCANCODES]{};
  bool unicode_ = false;
  DWORD buttons_ = 0;
  COORD mouseCell_{-1, -1};
};

}  // namespace window_events
