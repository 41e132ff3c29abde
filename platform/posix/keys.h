// The keys of a US-layout 104-key PC keyboard as Windows names them:
// virtual-key code, set-1 scan code, whether Windows marks the key enhanced,
// and the characters it types. Every front end builds its key records from
// this one table: the terminal by what a terminal sends for a key, a window
// by the key its window system names.
#pragma once

#include <cstdint>
#include <span>

#include "platform/platform.h"

namespace keys {

struct KeyInfo {
  WORD vk = 0;
  WORD scan = 0;
  bool enhanced = false;
  unsigned char ch = 0;  // the character without modifiers, 0 for none
};

// Where a key sits. The keypad's digits and its decimal point are two rows
// each: with Num Lock on they type, with it off Windows names them as the
// editing keys they are marked with (not enhanced, unlike the grey block).
enum class Block : uint8_t { kMain, kFunction, kEditing, kKeypad, kKeypadNumLockOff };

struct PhysicalKey {
  const char *name;  // the legend on the key, "KP" before the keypad's
  KeyInfo key;
  // The side-specific code Windows also has for Shift, Ctrl and Alt
  // (VK_LSHIFT...VK_RMENU); `key.vk` otherwise. Records carry `key.vk`.
  WORD sideVk;
  unsigned char shifted;  // the character with Shift, 0 for none
  Block block;
};

// Every key of the keyboard, the keypad twice (Num Lock on, then off).
std::span<const PhysicalKey> AllKeys();

// The key Windows names `vk` with ENHANCED_KEY set or not. `vk` may be a
// side-specific code (VK_RSHIFT). Null for a code no key has.
const PhysicalKey *FindKey(WORD vk, bool enhanced);

// The key that types ASCII character `c` (0x00..0x7F) and the control-key
// state it needs (Shift for capitals and shifted symbols, Ctrl for C0
// controls). False for a character no key types.
bool AsciiKey(unsigned char c, KeyInfo *key, DWORD *state);

// The character the US key `vk` types with Shift held, 0 when it has none.
unsigned char ShiftedCharacter(WORD vk);

// The character Windows gives for Ctrl with the US key `vk` (and Shift when
// `shift`): a C0 control for letters and a few symbols; -1 for the other
// keys, where Ctrl leaves a functional key's character and takes a text
// key's away.
int CtrlCharacter(WORD vk, bool shift);

}  // namespace keys
