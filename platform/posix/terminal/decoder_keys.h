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

}  // namespace decoder
