// US keyboard layout and the functional keys, as tables.
#include "platform/posix/terminal/decoder_keys.h"

#include <array>
#include <iterator>

namespace decoder {

namespace {

// One row of the main block: the characters each key types without and with
// Shift, left to right, and the scan code of the first key (scan codes rise
// by one along a row).
struct LayoutRow {
  const char *plain;
  const char *shifted;
  WORD firstScan;
};

constexpr LayoutRow kLayoutRows[] = {
    {"1234567890", "!@#$%^&*()", 0x02},     {"-=", "_+", 0x0C},
    {"qwertyuiop[]", "QWERTYUIOP{}", 0x10}, {"asdfghjkl;'`", "ASDFGHJKL:\"~", 0x1E},
    {"\\zxcvbnm,./", "|ZXCVBNM<>?", 0x2B},  {" ", " ", 0x39},
};

// Virtual-key codes of the keys whose code is not their character.
struct SymbolVk {
  char plain;
  WORD vk;
};

constexpr SymbolVk kSymbolVks[] = {
    {'`', VK_OEM_3},     {'-', VK_OEM_MINUS},  {'=', VK_OEM_PLUS}, {'[', VK_OEM_4},
    {']', VK_OEM_6},     {'\\', VK_OEM_5},     {';', VK_OEM_1},    {'\'', VK_OEM_7},
    {',', VK_OEM_COMMA}, {'.', VK_OEM_PERIOD}, {'/', VK_OEM_2},    {' ', VK_SPACE},
};

WORD VkOfPlain(char plain) {
  if (plain >= 'a' && plain <= 'z') return WORD(plain - 'a' + 'A');
  if (plain >= '0' && plain <= '9') return WORD(plain);
  for (const SymbolVk &s : kSymbolVks)
    if (s.plain == plain) return s.vk;
  return 0;
}

struct AsciiEntry {
  KeyInfo key;
  DWORD state = 0;
  bool known = false;
};

// C0 controls as the keys that type them. Backspace (0x08 and 0x7F), Tab,
// Enter and Escape are keys of their own; the rest are Ctrl with a letter or
// symbol.
struct ControlKey {
  unsigned char c;
  WORD vk;
  WORD scan;
  DWORD state;
  unsigned char ch;
};

constexpr ControlKey kControlKeys[] = {
    {0x00, VK_SPACE, 0x39, LEFT_CTRL_PRESSED, 0x20},                      // Ctrl+Space
    {0x08, VK_BACK, 0x0E, 0, 0x08},                                       // Backspace (BS)
    {0x09, VK_TAB, 0x0F, 0, 0x09},                                        // Tab
    {0x0D, VK_RETURN, 0x1C, 0, 0x0D},                                     // Enter
    {0x1B, VK_ESCAPE, 0x01, 0, 0x1B},                                     // Escape
    {0x1C, VK_OEM_5, 0x2B, LEFT_CTRL_PRESSED, 0x1C},                      // Ctrl+Backslash
    {0x1D, VK_OEM_6, 0x1B, LEFT_CTRL_PRESSED, 0x1D},                      // Ctrl+]
    {0x1E, '6', 0x07, LEFT_CTRL_PRESSED | SHIFT_PRESSED, 0x1E},           // Ctrl+^
    {0x1F, VK_OEM_MINUS, 0x0C, LEFT_CTRL_PRESSED | SHIFT_PRESSED, 0x1F},  // Ctrl+_
    {0x7F, VK_BACK, 0x0E, 0, 0x08},                                       // Backspace (DEL)
};

std::array<AsciiEntry, 128> BuildAscii() {
  std::array<AsciiEntry, 128> table{};
  for (const LayoutRow &row : kLayoutRows) {
    for (int i = 0; row.plain[i]; i++) {
      KeyInfo key{VkOfPlain(row.plain[i]), WORD(row.firstScan + i), false, 0};
      key.ch = static_cast<unsigned char>(row.plain[i]);
      table[key.ch] = {key, 0, true};
      key.ch = static_cast<unsigned char>(row.shifted[i]);
      if (key.ch != static_cast<unsigned char>(row.plain[i])) table[key.ch] = {key, SHIFT_PRESSED, true};
    }
  }
  for (unsigned char c = 0x01; c <= 0x1A; c++) {
    const AsciiEntry &letter = table['a' + c - 1];
    table[c] = {{letter.key.vk, letter.key.scan, false, c}, LEFT_CTRL_PRESSED, true};
  }
  for (const ControlKey &k : kControlKeys) table[k.c] = {{k.vk, k.scan, false, k.ch}, k.state, true};
  return table;
}

const std::array<AsciiEntry, 128> &Ascii() {
  static const std::array<AsciiEntry, 128> table = BuildAscii();
  return table;
}

// Functional keys: the navigation block, the function keys and the keypad.
constexpr KeyInfo kUp{VK_UP, 0x48, true, 0};
constexpr KeyInfo kDown{VK_DOWN, 0x50, true, 0};
constexpr KeyInfo kRight{VK_RIGHT, 0x4D, true, 0};
constexpr KeyInfo kLeft{VK_LEFT, 0x4B, true, 0};
constexpr KeyInfo kHome{VK_HOME, 0x47, true, 0};
constexpr KeyInfo kEnd{VK_END, 0x4F, true, 0};
constexpr KeyInfo kInsert{VK_INSERT, 0x52, true, 0};
constexpr KeyInfo kDelete{VK_DELETE, 0x53, true, 0};
constexpr KeyInfo kPageUp{VK_PRIOR, 0x49, true, 0};
constexpr KeyInfo kPageDown{VK_NEXT, 0x51, true, 0};
constexpr KeyInfo kClear{VK_CLEAR, 0x4C, false, 0};  // keypad 5 without Num Lock
constexpr KeyInfo kF1{VK_F1, 0x3B, false, 0};
constexpr KeyInfo kF2{VK_F2, 0x3C, false, 0};
constexpr KeyInfo kF3{VK_F3, 0x3D, false, 0};
constexpr KeyInfo kF4{VK_F4, 0x3E, false, 0};
constexpr KeyInfo kF5{VK_F5, 0x3F, false, 0};
constexpr KeyInfo kF6{VK_F6, 0x40, false, 0};
constexpr KeyInfo kF7{VK_F7, 0x41, false, 0};
constexpr KeyInfo kF8{VK_F8, 0x42, false, 0};
constexpr KeyInfo kF9{VK_F9, 0x43, false, 0};
constexpr KeyInfo kF10{VK_F10, 0x44, false, 0};
constexpr KeyInfo kF11{VK_F11, 0x57, false, 0};
constexpr KeyInfo kF12{VK_F12, 0x58, false, 0};
constexpr KeyInfo kKeypadEnter{VK_RETURN, 0x1C, true, 0x0D};

struct LetterEntry {
  char final;
  KeyInfo key;
};

// CSI 1 ; m X and SS3 X.
constexpr LetterEntry kLetterKeys[] = {
    {'A', kUp},    {'B', kDown}, {'C', kRight}, {'D', kLeft}, {'H', kHome}, {'F', kEnd},
    {'E', kClear}, {'P', kF1},   {'Q', kF2},    {'R', kF3},   {'S', kF4},
};

// SS3 X with the keypad in application mode.
constexpr LetterEntry kKeypadKeys[] = {
    {'M', kKeypadEnter},
    {'j', {VK_MULTIPLY, 0x37, false, '*'}},
    {'k', {VK_ADD, 0x4E, false, '+'}},
    {'l', {VK_SEPARATOR, 0x53, false, ','}},
    {'m', {VK_SUBTRACT, 0x4A, false, '-'}},
    {'n', {VK_DECIMAL, 0x53, false, '.'}},
    {'o', {VK_DIVIDE, 0x35, true, '/'}},
    {'p', {VK_NUMPAD0, 0x52, false, '0'}},
    {'q', {VK_NUMPAD1, 0x4F, false, '1'}},
    {'r', {VK_NUMPAD2, 0x50, false, '2'}},
    {'s', {VK_NUMPAD3, 0x51, false, '3'}},
    {'t', {VK_NUMPAD4, 0x4B, false, '4'}},
    {'u', {VK_NUMPAD5, 0x4C, false, '5'}},
    {'v', {VK_NUMPAD6, 0x4D, false, '6'}},
    {'w', {VK_NUMPAD7, 0x47, false, '7'}},
    {'x', {VK_NUMPAD8, 0x48, false, '8'}},
    {'y', {VK_NUMPAD9, 0x49, false, '9'}},
};

struct NumberEntry {
  uint32_t number;
  KeyInfo key;
};

// CSI n ~ (VT220 and xterm; 1/4 are VT220 Find/Select, 7/8 rxvt's Home/End).
constexpr NumberEntry kTildeKeys[] = {
    {1, kHome}, {2, kInsert}, {3, kDelete}, {4, kEnd},  {5, kPageUp}, {6, kPageDown}, {7, kHome},
    {8, kEnd},  {11, kF1},    {12, kF2},    {13, kF3},  {14, kF4},    {15, kF5},      {17, kF6},
    {18, kF7},  {19, kF8},    {20, kF9},    {21, kF10}, {23, kF11},   {24, kF12},     {57427, kClear},
};

// Kitty's key numbers for keys that are not text: C0 codes for four keys,
// Unicode private-use numbers for the rest. The navigation and function keys
// come in the legacy forms above.
constexpr NumberEntry kKittyKeys[] = {
    {27, {VK_ESCAPE, 0x01, false, 0x1B}},      {13, {VK_RETURN, 0x1C, false, 0x0D}},
    {9, {VK_TAB, 0x0F, false, 0x09}},          {127, {VK_BACK, 0x0E, false, 0x08}},
    {57358, {VK_CAPITAL, 0x3A, false, 0}},     {57359, {VK_SCROLL, 0x46, false, 0}},
    {57360, {VK_NUMLOCK, 0x45, true, 0}},      {57361, {VK_SNAPSHOT, 0x37, true, 0}},
    {57362, {VK_PAUSE, 0x45, false, 0}},       {57363, {VK_APPS, 0x5D, true, 0}},
    {57399, {VK_NUMPAD0, 0x52, false, '0'}},   {57400, {VK_NUMPAD1, 0x4F, false, '1'}},
    {57401, {VK_NUMPAD2, 0x50, false, '2'}},   {57402, {VK_NUMPAD3, 0x51, false, '3'}},
    {57403, {VK_NUMPAD4, 0x4B, false, '4'}},   {57404, {VK_NUMPAD5, 0x4C, false, '5'}},
    {57405, {VK_NUMPAD6, 0x4D, false, '6'}},   {57406, {VK_NUMPAD7, 0x47, false, '7'}},
    {57407, {VK_NUMPAD8, 0x48, false, '8'}},   {57408, {VK_NUMPAD9, 0x49, false, '9'}},
    {57409, {VK_DECIMAL, 0x53, false, '.'}},   {57410, {VK_DIVIDE, 0x35, true, '/'}},
    {57411, {VK_MULTIPLY, 0x37, false, '*'}},  {57412, {VK_SUBTRACT, 0x4A, false, '-'}},
    {57413, {VK_ADD, 0x4E, false, '+'}},       {57414, kKeypadEnter},
    {57416, {VK_SEPARATOR, 0x53, false, ','}}, {57417, {VK_LEFT, 0x4B, false, 0}},
    {57418, {VK_RIGHT, 0x4D, false, 0}},       {57419, {VK_UP, 0x48, false, 0}},
    {57420, {VK_DOWN, 0x50, false, 0}},        {57421, {VK_PRIOR, 0x49, false, 0}},
    {57422, {VK_NEXT, 0x51, false, 0}},        {57423, {VK_HOME, 0x47, false, 0}},
    {57424, {VK_END, 0x4F, false, 0}},         {57425, {VK_INSERT, 0x52, false, 0}},
    {57426, {VK_DELETE, 0x53, false, 0}},      {57427, kClear},
    {57441, {VK_SHIFT, 0x2A, false, 0}},    // left Shift
    {57442, {VK_CONTROL, 0x1D, false, 0}},  // left Ctrl
    {57443, {VK_MENU, 0x38, false, 0}},     // left Alt
    {57444, {VK_LWIN, 0x5B, true, 0}},      // left Super
    {57447, {VK_SHIFT, 0x36, false, 0}},    // right Shift
    {57448, {VK_CONTROL, 0x1D, true, 0}},   // right Ctrl
    {57449, {VK_MENU, 0x38, true, 0}},      // right Alt
    {57450, {VK_RWIN, 0x5C, true, 0}},      // right Super
    {57453, {VK_MENU, 0x38, true, 0}},      // ISO level 3 shift (AltGr)
};

template <typename Entry, typename Key>
const KeyInfo *Find(const Entry *begin, const Entry *end, Key key) {
  for (const Entry *e = begin; e != end; ++e)
    if (e->final == key) return &e->key;
  return nullptr;
}

const KeyInfo *FindNumber(const NumberEntry *begin, const NumberEntry *end, uint32_t number) {
  for (const NumberEntry *e = begin; e != end; ++e)
    if (e->number == number) return &e->key;
  return nullptr;
}

}  // namespace

bool AsciiKey(unsigned char c, KeyInfo *key, DWORD *state) {
  if (c >= 0x80 || !Ascii()[c].known) return false;
  *key = Ascii()[c].key;
  *state = Ascii()[c].state;
  return true;
}

unsigned char ShiftedCharacter(WORD vk) {
  for (const LayoutRow &row : kLayoutRows)
    for (int i = 0; row.plain[i]; i++)
      if (VkOfPlain(row.plain[i]) == vk) return static_cast<unsigned char>(row.shifted[i]);
  return 0;
}

int CtrlCharacter(WORD vk, bool shift) {
  if (vk >= 'A' && vk <= 'Z') return vk - 'A' + 1;
  struct CtrlEntry {
    WORD vk;
    bool shift;
    unsigned char ch;
  };
  static constexpr CtrlEntry kCtrl[] = {
      {VK_OEM_4, false, 0x1B}, {VK_OEM_5, false, 0x1C},    {VK_OEM_6, false, 0x1D},  {'2', true, 0x00},
      {'6', true, 0x1E},       {VK_OEM_MINUS, true, 0x1F}, {VK_RETURN, false, 0x0A}, {VK_BACK, false, 0x7F},
      {VK_SPACE, false, 0x20}, {VK_SPACE, true, 0x20},
  };
  for (const CtrlEntry &e : kCtrl)
    if (e.vk == vk && e.shift == shift) return e.ch;
  return -1;
}

const KeyInfo *LetterKey(char final) { return Find(std::begin(kLetterKeys), std::end(kLetterKeys), final); }

const KeyInfo *KeypadKey(char final) { return Find(std::begin(kKeypadKeys), std::end(kKeypadKeys), final); }

const KeyInfo *TildeKey(int number) {
  return number < 0 ? nullptr : FindNumber(std::begin(kTildeKeys), std::end(kTildeKeys), uint32_t(number));
}

const KeyInfo *KittyKey(uint32_t code) {
  return FindNumber(std::begin(kKittyKeys), std::end(kKittyKeys), code);
}

}  // namespace decoder
