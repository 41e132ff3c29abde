// The functional keys by the sequences terminals send for them.
#include "platform/posix/terminal/decoder_keys.h"

#include <iterator>

namespace decoder {

namespace {

const KeyInfo *Key(WORD vk, bool enhanced) { return &keys::FindKey(vk, enhanced)->key; }
// The grey editing block and the arrows are enhanced; the function keys and
// the keypad's digits with Num Lock off are not.
const KeyInfo *Grey(WORD vk) { return Key(vk, true); }
const KeyInfo *Plain(WORD vk) { return Key(vk, false); }

// The keypad's separator, which a US keyboard lacks; terminals that model
// a VT keypad still send it.
constexpr KeyInfo kSeparator{VK_SEPARATOR, 0x53, false, ','};

struct LetterEntry {
  char final;
  const KeyInfo *key;
};

// CSI 1 ; m X and SS3 X.
const LetterEntry kLetterKeys[] = {
    {'A', Grey(VK_UP)},   {'B', Grey(VK_DOWN)}, {'C', Grey(VK_RIGHT)},  {'D', Grey(VK_LEFT)},
    {'H', Grey(VK_HOME)}, {'F', Grey(VK_END)},  {'E', Plain(VK_CLEAR)}, {'P', Plain(VK_F1)},
    {'Q', Plain(VK_F2)},  {'R', Plain(VK_F3)},  {'S', Plain(VK_F4)},
};

// SS3 X with the keypad in application mode.
const LetterEntry kKeypadKeys[] = {
    {'M', Grey(VK_RETURN)},    {'j', Plain(VK_MULTIPLY)}, {'k', Plain(VK_ADD)},     {'l', &kSeparator},
    {'m', Plain(VK_SUBTRACT)}, {'n', Plain(VK_DECIMAL)},  {'o', Grey(VK_DIVIDE)},   {'p', Plain(VK_NUMPAD0)},
    {'q', Plain(VK_NUMPAD1)},  {'r', Plain(VK_NUMPAD2)},  {'s', Plain(VK_NUMPAD3)}, {'t', Plain(VK_NUMPAD4)},
    {'u', Plain(VK_NUMPAD5)},  {'v', Plain(VK_NUMPAD6)},  {'w', Plain(VK_NUMPAD7)}, {'x', Plain(VK_NUMPAD8)},
    {'y', Plain(VK_NUMPAD9)},
};

// SS3 X from rxvt and st for the keypad without Num Lock.
const LetterEntry kKeypadNumLockOffKeys[] = {
    {'n', Plain(VK_DELETE)}, {'p', Plain(VK_INSERT)}, {'q', Plain(VK_END)},   {'r', Plain(VK_DOWN)},
    {'s', Plain(VK_NEXT)},   {'t', Plain(VK_LEFT)},   {'u', Plain(VK_CLEAR)}, {'v', Plain(VK_RIGHT)},
    {'w', Plain(VK_HOME)},   {'x', Plain(VK_UP)},     {'y', Plain(VK_PRIOR)},
};

struct NumberEntry {
  uint32_t number;
  const KeyInfo *key;
};

// CSI n ~ (VT220 and xterm; 1/4 are VT220 Find/Select, 7/8 rxvt's Home/End).
const NumberEntry kTildeKeys[] = {
    {1, Grey(VK_HOME)},       {2, Grey(VK_INSERT)}, {3, Grey(VK_DELETE)}, {4, Grey(VK_END)},
    {5, Grey(VK_PRIOR)},      {6, Grey(VK_NEXT)},   {7, Grey(VK_HOME)},   {8, Grey(VK_END)},
    {11, Plain(VK_F1)},       {12, Plain(VK_F2)},   {13, Plain(VK_F3)},   {14, Plain(VK_F4)},
    {15, Plain(VK_F5)},       {17, Plain(VK_F6)},   {18, Plain(VK_F7)},   {19, Plain(VK_F8)},
    {20, Plain(VK_F9)},       {21, Plain(VK_F10)},  {23, Plain(VK_F11)},  {24, Plain(VK_F12)},
    {57427, Plain(VK_CLEAR)},
};

// rxvt's Shift+F3..F10: VT220 F13..F20. (Its Shift+F1 and Shift+F2 send
// F11's and F12's codes, which stay F11 and F12.)
const NumberEntry kRxvtShiftedKeys[] = {
    {25, Plain(VK_F3)}, {26, Plain(VK_F4)}, {28, Plain(VK_F5)}, {29, Plain(VK_F6)},
    {31, Plain(VK_F7)}, {32, Plain(VK_F8)}, {33, Plain(VK_F9)}, {34, Plain(VK_F10)},
};

// Kitty's key numbers for keys that are not text: C0 codes for four keys,
// Unicode private-use numbers for the rest. The navigation and function keys
// come in the legacy forms above; the keypad's own numbers name its keys with
// Num Lock on (57399...) and off (57417...).
const NumberEntry kKittyKeys[] = {
    {27, Plain(VK_ESCAPE)},      {13, Plain(VK_RETURN)},      {9, Plain(VK_TAB)},
    {127, Plain(VK_BACK)},       {57358, Plain(VK_CAPITAL)},  {57359, Plain(VK_SCROLL)},
    {57360, Grey(VK_NUMLOCK)},   {57361, Grey(VK_SNAPSHOT)},  {57362, Plain(VK_PAUSE)},
    {57363, Grey(VK_APPS)},      {57399, Plain(VK_NUMPAD0)},  {57400, Plain(VK_NUMPAD1)},
    {57401, Plain(VK_NUMPAD2)},  {57402, Plain(VK_NUMPAD3)},  {57403, Plain(VK_NUMPAD4)},
    {57404, Plain(VK_NUMPAD5)},  {57405, Plain(VK_NUMPAD6)},  {57406, Plain(VK_NUMPAD7)},
    {57407, Plain(VK_NUMPAD8)},  {57408, Plain(VK_NUMPAD9)},  {57409, Plain(VK_DECIMAL)},
    {57410, Grey(VK_DIVIDE)},    {57411, Plain(VK_MULTIPLY)}, {57412, Plain(VK_SUBTRACT)},
    {57413, Plain(VK_ADD)},      {57414, Grey(VK_RETURN)},    {57416, &kSeparator},
    {57417, Plain(VK_LEFT)},     {57418, Plain(VK_RIGHT)},    {57419, Plain(VK_UP)},
    {57420, Plain(VK_DOWN)},     {57421, Plain(VK_PRIOR)},    {57422, Plain(VK_NEXT)},
    {57423, Plain(VK_HOME)},     {57424, Plain(VK_END)},      {57425, Plain(VK_INSERT)},
    {57426, Plain(VK_DELETE)},   {57427, Plain(VK_CLEAR)},    {57441, Plain(VK_LSHIFT)},  // left Shift
    {57442, Plain(VK_LCONTROL)},                                                          // left Ctrl
    {57443, Plain(VK_LMENU)},                                                             // left Alt
    {57444, Grey(VK_LWIN)},                                                               // left Super
    {57447, Plain(VK_RSHIFT)},                                                            // right Shift
    {57448, Grey(VK_RCONTROL)},                                                           // right Ctrl
    {57449, Grey(VK_RMENU)},                                                              // right Alt
    {57450, Grey(VK_RWIN)},                                                               // right Super
    {57453, Grey(VK_RMENU)},  // ISO level 3 shift (AltGr)
};

template <typename Entry, typename Code>
const KeyInfo *Find(const Entry *begin, const Entry *end, Code code) {
  for (const Entry *e = begin; e != end; ++e)
    if (e->final == code) return e->key;
  return nullptr;
}

const KeyInfo *FindNumber(const NumberEntry *begin, const NumberEntry *end, uint32_t number) {
  for (const NumberEntry *e = begin; e != end; ++e)
    if (e->number == number) return e->key;
  return nullptr;
}

}  // namespace

const KeyInfo *LetterKey(char final) { return Find(std::begin(kLetterKeys), std::end(kLetterKeys), final); }

const KeyInfo *KeypadKey(char final) { return Find(std::begin(kKeypadKeys), std::end(kKeypadKeys), final); }

const KeyInfo *KeypadNumLockOffKey(char final) {
  return Find(std::begin(kKeypadNumLockOffKeys), std::end(kKeypadNumLockOffKeys), final);
}

const KeyInfo *RxvtShiftedFunctionKey(int number) {
  return number < 0 ? nullptr
                    : FindNumber(std::begin(kRxvtShiftedKeys), std::end(kRxvtShiftedKeys), uint32_t(number));
}

const KeyInfo *TildeKey(int number) {
  return number < 0 ? nullptr : FindNumber(std::begin(kTildeKeys), std::end(kTildeKeys), uint32_t(number));
}

const KeyInfo *KittyKey(uint32_t code) {
  return FindNumber(std::begin(kKittyKeys), std::end(kKittyKeys), code);
}

}  // namespace decoder
