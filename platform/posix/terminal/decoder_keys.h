// The keys of a US-layout PC keyboard as Windows names them: virtual-key
// code, set-1 scan code, whether Windows marks the key enhanced, and the
// character it types. The decoder looks keys up here by what a terminal sends
// for them.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace decoder {

struct KeyInfo {
  WORD vk = 0;
  WORD scan = 0;
  bool enhanced = false;
  unsigned char ch = 0;  // the character without modifiers, 0 for none
};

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

// Functional keys, by the final byte of `CSI 1 ; m X` / `SS3 X`, by the
// number of `CSI n ~`, by the final byte of an application-keypad `SS3 X`,
// and by kitty's key number. Null for a code that names no key.
const KeyInfo *LetterKey(char final);
const KeyInfo *TildeKey(int number);
const KeyInfo *KeypadKey(char final);
const KeyInfo *KittyKey(uint32_t code);

}  // namespace decoder
