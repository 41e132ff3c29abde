// The keys a terminal names by escape sequence, looked up by what it sends.
// The keys themselves come from the shared keyboard table (keys.h).
#pragma once

#include <cstdint>

#include "platform/posix/keys.h"

namespace decoder {

using keys::AsciiKey;
using keys::CtrlCharacter;
using keys::KeyInfo;
using keys::ShiftedCharacter;

// Functional keys, by the final byte of `CSI 1 ; m X` / `SS3 X`, by the
// number of `CSI n ~`, by the final byte of an application-keypad `SS3 X`,
// and by kitty's key number. Null for a code that names no key.
const KeyInfo *LetterKey(char final);
const KeyInfo *TildeKey(int number);
const KeyInfo *KeypadKey(char final);
const KeyInfo *KittyKey(uint32_t code);
// The keypad with Num Lock off by its `SS3 X` (rxvt and st send the digit
// codes for it); rxvt's Shift+F3..F10 by their VT220 F13..F20 numbers.
const KeyInfo *KeypadNumLockOffKey(char final);
const KeyInfo *RxvtShiftedFunctionKey(int number);

}  // namespace decoder
