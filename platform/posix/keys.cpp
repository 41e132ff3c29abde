// The US keyboard as one table, and the lookups every front end shares.
#include "platform/posix/keys.h"

#include <array>
#include <iterator>

namespace keys {

namespace {

using B = Block;

// A key that types a character and names itself by it: letters, digits and
// the symbols, with the character Shift gives.
constexpr PhysicalKey Text(const char *name, WORD vk, WORD scan, char plain, char shifted) {
  return {name,
          {vk, scan, false, static_cast<unsigned char>(plain)},
          vk,
          static_cast<unsigned char>(shifted),
          B::kMain};
}

constexpr PhysicalKey Key(const char *name, WORD vk, WORD scan, bool enhanced, Block block,
                          unsigned char ch = 0) {
  return {name, {vk, scan, enhanced, ch}, vk, ch, block};
}

constexpr PhysicalKey Sided(const char *name, WORD vk, WORD sideVk, WORD scan, bool enhanced) {
  return {name, {vk, scan, enhanced, 0}, sideVk, 0, B::kMain};
}

constexpr PhysicalKey kKeys[] = {
    // The main block, row by row.
    Key("Esc", VK_ESCAPE, 0x01, false, B::kMain, 0x1B),
    Text("`", VK_OEM_3, 0x29, '`', '~'),
    Text("1", '1', 0x02, '1', '!'),
    Text("2", '2', 0x03, '2', '@'),
    Text("3", '3', 0x04, '3', '#'),
    Text("4", '4', 0x05, '4', '$'),
    Text("5", '5', 0x06, '5', '%'),
    Text("6", '6', 0x07, '6', '^'),
    Text("7", '7', 0x08, '7', '&'),
    Text("8", '8', 0x09, '8', '*'),
    Text("9", '9', 0x0A, '9', '('),
    Text("0", '0', 0x0B, '0', ')'),
    Text("-", VK_OEM_MINUS, 0x0C, '-', '_'),
    Text("=", VK_OEM_PLUS, 0x0D, '=', '+'),
    Key("Backspace", VK_BACK, 0x0E, false, B::kMain, 0x08),
    Key("Tab", VK_TAB, 0x0F, false, B::kMain, 0x09),
    Text("Q", 'Q', 0x10, 'q', 'Q'),
    Text("W", 'W', 0x11, 'w', 'W'),
    Text("E", 'E', 0x12, 'e', 'E'),
    Text("R", 'R', 0x13, 'r', 'R'),
    Text("T", 'T', 0x14, 't', 'T'),
    Text("Y", 'Y', 0x15, 'y', 'Y'),
    Text("U", 'U', 0x16, 'u', 'U'),
    Text("I", 'I', 0x17, 'i', 'I'),
    Text("O", 'O', 0x18, 'o', 'O'),
    Text("P", 'P', 0x19, 'p', 'P'),
    Text("[", VK_OEM_4, 0x1A, '[', '{'),
    Text("]", VK_OEM_6, 0x1B, ']', '}'),
    Text("\\", VK_OEM_5, 0x2B, '\\', '|'),
    Key("Caps Lock", VK_CAPITAL, 0x3A, false, B::kMain),
    Text("A", 'A', 0x1E, 'a', 'A'),
    Text("S", 'S', 0x1F, 's', 'S'),
    Text("D", 'D', 0x20, 'd', 'D'),
    Text("F", 'F', 0x21, 'f', 'F'),
    Text("G", 'G', 0x22, 'g', 'G'),
    Text("H", 'H', 0x23, 'h', 'H'),
    Text("J", 'J', 0x24, 'j', 'J'),
    Text("K", 'K', 0x25, 'k', 'K'),
    Text("L", 'L', 0x26, 'l', 'L'),
    Text(";", VK_OEM_1, 0x27, ';', ':'),
    Text("'", VK_OEM_7, 0x28, '\'', '"'),
    Key("Enter", VK_RETURN, 0x1C, false, B::kMain, 0x0D),
    Sided("Left Shift", VK_SHIFT, VK_LSHIFT, 0x2A, false),
    Text("Z", 'Z', 0x2C, 'z', 'Z'),
    Text("X", 'X', 0x2D, 'x', 'X'),
    Text("C", 'C', 0x2E, 'c', 'C'),
    Text("V", 'V', 0x2F, 'v', 'V'),
    Text("B", 'B', 0x30, 'b', 'B'),
    Text("N", 'N', 0x31, 'n', 'N'),
    Text("M", 'M', 0x32, 'm', 'M'),
    Text(",", VK_OEM_COMMA, 0x33, ',', '<'),
    Text(".", VK_OEM_PERIOD, 0x34, '.', '>'),
    Text("/", VK_OEM_2, 0x35, '/', '?'),
    Sided("Right Shift", VK_SHIFT, VK_RSHIFT, 0x36, false),
    Sided("Left Ctrl", VK_CONTROL, VK_LCONTROL, 0x1D, false),
    Key("Left Windows", VK_LWIN, 0x5B, true, B::kMain),
    Sided("Left Alt", VK_MENU, VK_LMENU, 0x38, false),
    Text("Space", VK_SPACE, 0x39, ' ', ' '),
    Sided("Right Alt", VK_MENU, VK_RMENU, 0x38, true),
    Key("Right Windows", VK_RWIN, 0x5C, true, B::kMain),
    Key("Menu", VK_APPS, 0x5D, true, B::kMain),
    Sided("Right Ctrl", VK_CONTROL, VK_RCONTROL, 0x1D, true),
    // The function row and the three keys right of it.
    Key("F1", VK_F1, 0x3B, false, B::kFunction),
    Key("F2", VK_F2, 0x3C, false, B::kFunction),
    Key("F3", VK_F3, 0x3D, false, B::kFunction),
    Key("F4", VK_F4, 0x3E, false, B::kFunction),
    Key("F5", VK_F5, 0x3F, false, B::kFunction),
    Key("F6", VK_F6, 0x40, false, B::kFunction),
    Key("F7", VK_F7, 0x41, false, B::kFunction),
    Key("F8", VK_F8, 0x42, false, B::kFunction),
    Key("F9", VK_F9, 0x43, false, B::kFunction),
    Key("F10", VK_F10, 0x44, false, B::kFunction),
    Key("F11", VK_F11, 0x57, false, B::kFunction),
    Key("F12", VK_F12, 0x58, false, B::kFunction),
    Key("Print Screen", VK_SNAPSHOT, 0x37, true, B::kFunction),
    Key("Scroll Lock", VK_SCROLL, 0x46, false, B::kFunction),
    Key("Pause", VK_PAUSE, 0x45, false, B::kFunction),
    // The grey editing block and the arrows.
    Key("Insert", VK_INSERT, 0x52, true, B::kEditing),
    Key("Home", VK_HOME, 0x47, true, B::kEditing),
    Key("Page Up", VK_PRIOR, 0x49, true, B::kEditing),
    Key("Delete", VK_DELETE, 0x53, true, B::kEditing),
    Key("End", VK_END, 0x4F, true, B::kEditing),
    Key("Page Down", VK_NEXT, 0x51, true, B::kEditing),
    Key("Up", VK_UP, 0x48, true, B::kEditing),
    Key("Left", VK_LEFT, 0x4B, true, B::kEditing),
    Key("Down", VK_DOWN, 0x50, true, B::kEditing),
    Key("Right", VK_RIGHT, 0x4D, true, B::kEditing),
    // The keypad with Num Lock on.
    Key("Num Lock", VK_NUMLOCK, 0x45, true, B::kKeypad),
    Key("KP/", VK_DIVIDE, 0x35, true, B::kKeypad, '/'),
    Key("KP*", VK_MULTIPLY, 0x37, false, B::kKeypad, '*'),
    Key("KP-", VK_SUBTRACT, 0x4A, false, B::kKeypad, '-'),
    Key("KP+", VK_ADD, 0x4E, false, B::kKeypad, '+'),
    Key("KP Enter", VK_RETURN, 0x1C, true, B::kKeypad, 0x0D),
    Key("KP0", VK_NUMPAD0, 0x52, false, B::kKeypad, '0'),
    Key("KP1", VK_NUMPAD1, 0x4F, false, B::kKeypad, '1'),
    Key("KP2", VK_NUMPAD2, 0x50, false, B::kKeypad, '2'),
    Key("KP3", VK_NUMPAD3, 0x51, false, B::kKeypad, '3'),
    Key("KP4", VK_NUMPAD4, 0x4B, false, B::kKeypad, '4'),
    Key("KP5", VK_NUMPAD5, 0x4C, false, B::kKeypad, '5'),
    Key("KP6", VK_NUMPAD6, 0x4D, false, B::kKeypad, '6'),
    Key("KP7", VK_NUMPAD7, 0x47, false, B::kKeypad, '7'),
    Key("KP8", VK_NUMPAD8, 0x48, false, B::kKeypad, '8'),
    Key("KP9", VK_NUMPAD9, 0x49, false, B::kKeypad, '9'),
    Key("KP.", VK_DECIMAL, 0x53, false, B::kKeypad, '.'),
    // The same keys with Num Lock off.
    Key("KP0", VK_INSERT, 0x52, false, B::kKeypadNumLockOff),
    Key("KP1", VK_END, 0x4F, false, B::kKeypadNumLockOff),
    Key("KP2", VK_DOWN, 0x50, false, B::kKeypadNumLockOff),
    Key("KP3", VK_NEXT, 0x51, false, B::kKeypadNumLockOff),
    Key("KP4", VK_LEFT, 0x4B, false, B::kKeypadNumLockOff),
    Key("KP5", VK_CLEAR, 0x4C, false, B::kKeypadNumLockOff),
    Key("KP6", VK_RIGHT, 0x4D, false, B::kKeypadNumLockOff),
    Key("KP7", VK_HOME, 0x47, false, B::kKeypadNumLockOff),
    Key("KP8", VK_UP, 0x48, false, B::kKeypadNumLockOff),
    Key("KP9", VK_PRIOR, 0x49, false, B::kKeypadNumLockOff),
    Key("KP.", VK_DELETE, 0x53, false, B::kKeypadNumLockOff),
};

bool IsTextKey(const PhysicalKey &k) { return k.block == B::kMain && k.key.ch >= 0x20 && k.key.ch < 0x7F; }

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
  DWORD state;
  unsigned char ch;
};

constexpr ControlKey kControlKeys[] = {
    {0x00, VK_SPACE, LEFT_CTRL_PRESSED, 0x20},                      // Ctrl+Space
    {0x08, VK_BACK, 0, 0x08},                                       // Backspace (BS)
    {0x09, VK_TAB, 0, 0x09},                                        // Tab
    {0x0D, VK_RETURN, 0, 0x0D},                                     // Enter
    {0x1B, VK_ESCAPE, 0, 0x1B},                                     // Escape
    {0x1C, VK_OEM_5, LEFT_CTRL_PRESSED, 0x1C},                      // Ctrl+Backslash
    {0x1D, VK_OEM_6, LEFT_CTRL_PRESSED, 0x1D},                      // Ctrl+]
    {0x1E, '6', LEFT_CTRL_PRESSED | SHIFT_PRESSED, 0x1E},           // Ctrl+^
    {0x1F, VK_OEM_MINUS, LEFT_CTRL_PRESSED | SHIFT_PRESSED, 0x1F},  // Ctrl+_
    {0x7F, VK_BACK, 0, 0x08},                                       // Backspace (DEL)
};

std::array<AsciiEntry, 128> BuildAscii() {
  std::array<AsciiEntry, 128> table{};
  for (const PhysicalKey &k : kKeys) {
    if (!IsTextKey(k)) continue;
    table[k.key.ch] = {k.key, 0, true};
    if (k.shifted != k.key.ch)
      table[k.shifted] = {{k.key.vk, k.key.scan, false, k.shifted}, SHIFT_PRESSED, true};
  }
  for (unsigned char c = 0x01; c <= 0x1A; c++) {
    const AsciiEntry &letter = table['a' + c - 1];
    table[c] = {{letter.key.vk, letter.key.scan, false, c}, LEFT_CTRL_PRESSED, true};
  }
  for (const ControlKey &k : kControlKeys) {
    const PhysicalKey *key = FindKey(k.vk, false);
    table[k.c] = {{k.vk, key->key.scan, false, k.ch}, k.state, true};
  }
  return table;
}

const std::array<AsciiEntry, 128> &Ascii() {
  static const std::array<AsciiEntry, 128> table = BuildAscii();
  return table;
}

}  // namespace

std::span<const PhysicalKey> AllKeys() { return kKeys; }

const PhysicalKey *FindKey(WORD vk, bool enhanced) {
  for (const PhysicalKey &k : kKeys)
    if ((k.key.vk == vk || k.sideVk == vk) && k.key.enhanced == enhanced) return &k;
  return nullptr;
}

bool AsciiKey(unsigned char c, KeyInfo *key, DWORD *state) {
  if (c >= 0x80 || !Ascii()[c].known) return false;
  *key = Ascii()[c].key;
  *state = Ascii()[c].state;
  return true;
}

unsigned char ShiftedCharacter(WORD vk) {
  for (const PhysicalKey &k : kKeys)
    if (k.block == B::kMain && k.key.vk == vk) return k.shifted;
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

}  // namespace keys
