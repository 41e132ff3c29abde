// The window front end end to end: cellua --window under Xvfb, typed at and
// clicked with real X input (xdotool, by X key codes of a PC keyboard), its
// callbacks written to the debugger output by tests/window/scripts, its
// window read back with xwd.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/window/window_session.h"

using window_test::WindowApp;

namespace {

const std::string kScripts = CELLUA_WINDOW_SCRIPTS;

std::vector<std::string> RecordsArgv(const char *mode = nullptr) {
  std::vector<std::string> argv = {CELLUA_EXE, kScripts + "/records.lua"};
  if (mode) argv.push_back(mode);
  return argv;
}

// One physical key (its X key code on a PC keyboard under the evdev
// driver) and the records Windows gives for it on a US layout: the
// virtual-key code, scan code, character and control-key state of its
// key-down and key-up.
struct KeyCase {
  int keycode;
  const char *name;
  int vk, scan, ch;
  unsigned down, up;
};

constexpr unsigned E = 0x0100;  // ENHANCED_KEY

// Every key of a 104-key US keyboard, the lock keys twice (on, then off),
// the keypad without and then with Num Lock.
const KeyCase kKeys[] = {
    {9, "Esc", 0x1B, 0x01, 0x1B, 0, 0},
    {49, "`", 0xC0, 0x29, '`', 0, 0},
    {10, "1", '1', 0x02, '1', 0, 0},
    {11, "2", '2', 0x03, '2', 0, 0},
    {12, "3", '3', 0x04, '3', 0, 0},
    {13, "4", '4', 0x05, '4', 0, 0},
    {14, "5", '5', 0x06, '5', 0, 0},
    {15, "6", '6', 0x07, '6', 0, 0},
    {16, "7", '7', 0x08, '7', 0, 0},
    {17, "8", '8', 0x09, '8', 0, 0},
    {18, "9", '9', 0x0A, '9', 0, 0},
    {19, "0", '0', 0x0B, '0', 0, 0},
    {20, "-", 0xBD, 0x0C, '-', 0, 0},
    {21, "=", 0xBB, 0x0D, '=', 0, 0},
    {22, "Backspace", 0x08, 0x0E, 0x08, 0, 0},
    {23, "Tab", 0x09, 0x0F, 0x09, 0, 0},
    {24, "Q", 'Q', 0x10, 'q', 0, 0},
    {25, "W", 'W', 0x11, 'w', 0, 0},
    {26, "E", 'E', 0x12, 'e', 0, 0},
    {27, "R", 'R', 0x13, 'r', 0, 0},
    {28, "T", 'T', 0x14, 't', 0, 0},
    {29, "Y", 'Y', 0x15, 'y', 0, 0},
    {30, "U", 'U', 0x16, 'u', 0, 0},
    {31, "I", 'I', 0x17, 'i', 0, 0},
    {32, "O", 'O', 0x18, 'o', 0, 0},
    {33, "P", 'P', 0x19, 'p', 0, 0},
    {34, "[", 0xDB, 0x1A, '[', 0, 0},
    {35, "]", 0xDD, 0x1B, ']', 0, 0},
    {51, "\\", 0xDC, 0x2B, '\\', 0, 0},
    {66, "Caps Lock on", 0x14, 0x3A, 0, 0x80, 0x80},
    {66, "Caps Lock off", 0x14, 0x3A, 0, 0, 0},
    {38, "A", 'A', 0x1E, 'a', 0, 0},
    {39, "S", 'S', 0x1F, 's', 0, 0},
    {40, "D", 'D', 0x20, 'd', 0, 0},
    {41, "F", 'F', 0x21, 'f', 0, 0},
    {42, "G", 'G', 0x22, 'g', 0, 0},
    {43, "H", 'H', 0x23, 'h', 0, 0},
    {44, "J", 'J', 0x24, 'j', 0, 0},
    {45, "K", 'K', 0x25, 'k', 0, 0},
    {46, "L", 'L', 0x26, 'l', 0, 0},
    {47, ";", 0xBA, 0x27, ';', 0, 0},
    {48, "'", 0xDE, 0x28, '\'', 0, 0},
    {36, "Enter", 0x0D, 0x1C, 0x0D, 0, 0},
    {50, "Left Shift", 0x10, 0x2A, 0, 0x10, 0},
    {52, "Z", 'Z', 0x2C, 'z', 0, 0},
    {53, "X", 'X', 0x2D, 'x', 0, 0},
    {54, "C", 'C', 0x2E, 'c', 0, 0},
    {55, "V", 'V', 0x2F, 'v', 0, 0},
    {56, "B", 'B', 0x30, 'b', 0, 0},
    {57, "N", 'N', 0x31, 'n', 0, 0},
    {58, "M", 'M', 0x32, 'm', 0, 0},
    {59, ",", 0xBC, 0x33, ',', 0, 0},
    {60, ".", 0xBE, 0x34, '.', 0, 0},
    {61, "/", 0xBF, 0x35, '/', 0, 0},
    {62, "Right Shift", 0x10, 0x36, 0, 0x10, 0},
    {37, "Left Ctrl", 0x11, 0x1D, 0, 0x08, 0},
    {133, "Left Windows", 0x5B, 0x5B, 0, E, E},
    {64, "Left Alt", 0x12, 0x38, 0, 0x02, 0},
    {65, "Space", 0x20, 0x39, ' ', 0, 0},
    {108, "Right Alt", 0x12, 0x38, 0, E | 0x01, E},
    {134, "Right Windows", 0x5C, 0x5C, 0, E, E},
    {135, "Menu", 0x5D, 0x5D, 0, E, E},
    {105, "Right Ctrl", 0x11, 0x1D, 0, E | 0x04, E},
    {67, "F1", 0x70, 0x3B, 0, 0, 0},
    {68, "F2", 0x71, 0x3C, 0, 0, 0},
    {69, "F3", 0x72, 0x3D, 0, 0, 0},
    {70, "F4", 0x73, 0x3E, 0, 0, 0},
    {71, "F5", 0x74, 0x3F, 0, 0, 0},
    {72, "F6", 0x75, 0x40, 0, 0, 0},
    {73, "F7", 0x76, 0x41, 0, 0, 0},
    {74, "F8", 0x77, 0x42, 0, 0, 0},
    {75, "F9", 0x78, 0x43, 0, 0, 0},
    {76, "F10", 0x79, 0x44, 0, 0, 0},
    {95, "F11", 0x7A, 0x57, 0, 0, 0},
    {96, "F12", 0x7B, 0x58, 0, 0, 0},
    {107, "Print Screen", 0x2C, 0x37, 0, E, E},
    {78, "Scroll Lock on", 0x91, 0x46, 0, 0x40, 0x40},
    {78, "Scroll Lock off", 0x91, 0x46, 0, 0, 0},
    {127, "Pause", 0x13, 0x45, 0, 0, 0},
    {118, "Insert", 0x2D, 0x52, 0, E, E},
    {110, "Home", 0x24, 0x47, 0, E, E},
    {112, "Page Up", 0x21, 0x49, 0, E, E},
    {119, "Delete", 0x2E, 0x53, 0, E, E},
    {115, "End", 0x23, 0x4F, 0, E, E},
    {117, "Page Down", 0x22, 0x51, 0, E, E},
    {111, "Up", 0x26, 0x48, 0, E, E},
    {113, "Left", 0x25, 0x4B, 0, E, E},
    {116, "Down", 0x28, 0x50, 0, E, E},
    {114, "Right", 0x27, 0x4D, 0, E, E},
    // The keypad with Num Lock off: the editing keys it is marked with.
    {106, "KP/", 0x6F, 0x35, '/', E, E},
    {63, "KP*", 0x6A, 0x37, '*', 0, 0},
    {82, "KP-", 0x6D, 0x4A, '-', 0, 0},
    {86, "KP+", 0x6B, 0x4E, '+', 0, 0},
    {104, "KP Enter", 0x0D, 0x1C, 0x0D, E, E},
    {90, "KP0 Insert", 0x2D, 0x52, 0, 0, 0},
    {87, "KP1 End", 0x23, 0x4F, 0, 0, 0},
    {88, "KP2 Down", 0x28, 0x50, 0, 0, 0},
    {89, "KP3 Page Down", 0x22, 0x51, 0, 0, 0},
    {83, "KP4 Left", 0x25, 0x4B, 0, 0, 0},
    {84, "KP5 Clear", 0x0C, 0x4C, 0, 0, 0},
    {85, "KP6 Right", 0x27, 0x4D, 0, 0, 0},
    {79, "KP7 Home", 0x24, 0x47, 0, 0, 0},
    {80, "KP8 Up", 0x26, 0x48, 0, 0, 0},
    {81, "KP9 Page Up", 0x21, 0x49, 0, 0, 0},
    {91, "KP. Delete", 0x2E, 0x53, 0, 0, 0},
    // And with it on.
    {77, "Num Lock on", 0x90, 0x45, 0, E | 0x20, E | 0x20},
    {106, "KP/", 0x6F, 0x35, '/', E | 0x20, E | 0x20},
    {63, "KP*", 0x6A, 0x37, '*', 0x20, 0x20},
    {82, "KP-", 0x6D, 0x4A, '-', 0x20, 0x20},
    {86, "KP+", 0x6B, 0x4E, '+', 0x20, 0x20},
    {104, "KP Enter", 0x0D, 0x1C, 0x0D, E | 0x20, E | 0x20},
    {90, "KP0", 0x60, 0x52, '0', 0x20, 0x20},
    {87, "KP1", 0x61, 0x4F, '1', 0x20, 0x20},
    {88, "KP2", 0x62, 0x50, '2', 0x20, 0x20},
    {89, "KP3", 0x63, 0x51, '3', 0x20, 0x20},
    {83, "KP4", 0x64, 0x4B, '4', 0x20, 0x20},
    {84, "KP5", 0x65, 0x4C, '5', 0x20, 0x20},
    {85, "KP6", 0x66, 0x4D, '6', 0x20, 0x20},
    {79, "KP7", 0x67, 0x47, '7', 0x20, 0x20},
    {80, "KP8", 0x68, 0x48, '8', 0x20, 0x20},
    {81, "KP9", 0x69, 0x49, '9', 0x20, 0x20},
    {91, "KP.", 0x6E, 0x53, '.', 0x20, 0x20},
    {77, "Num Lock off", 0x90, 0x45, 0, E, E},
};

std::string KeyLine(const char *kind, int vk, int scan, int ch, unsigned state) {
  char line[64];
  snprintf(line, sizeof line, "%s 1 %02X %02X %02X %04X", kind, vk, scan, ch, state);
  return line;
}

// Presses and releases every key; each gives exactly its two records.
TEST(WindowKeys, EveryKeyOfAUsKeyboardAsWindowsReportsIt) {
  WindowApp app;
  ASSERT_TRUE(app.Start(RecordsArgv()));
  std::string codes;
  // xdotool takes a one-digit argument for a key symbol: Escape by name.
  for (const KeyCase &k : kKeys)
    codes += " " + (k.keycode == 9 ? std::string("Escape") : std::to_string(k.keycode));
  app.Xdo("key --delay 5" + codes);
  size_t count = std::size(kKeys);
  std::vector<std::string> lines = app.WaitReports(2 * count);
  ASSERT_EQ(lines.size(), 2 * count);
  for (size_t i = 0; i < count; i++) {
    const KeyCase &k = kKeys[i];
    EXPECT_EQ(lines[2 * i], KeyLine("down", k.vk, k.scan, k.ch, k.down)) << k.name;
    EXPECT_EQ(lines[2 * i + 1], KeyLine("up", k.vk, k.scan, k.ch, k.up)) << k.name;
  }
}

// Keys with modifiers held: the character Windows gives for the
// combination, the modifier's own records around it.
struct ChordCase {
  const char *name;
  int modifier;  // X key code held
  int keycode;
  std::vector<std::string> lines;
};

TEST(WindowKeys, ModifiersChangeTheCharacterAsOnWindows) {
  const ChordCase cases[] = {
      {"Shift+A",
       50,
       38,
       {"down 1 10 2A 00 0010", "down 1 41 1E 41 0010", "up 1 41 1E 41 0010", "up 1 10 2A 00 0000"}},
      {"Shift+1",
       50,
       10,
       {"down 1 10 2A 00 0010", "down 1 31 02 21 0010", "up 1 31 02 21 0010", "up 1 10 2A 00 0000"}},
      {"Ctrl+A",
       37,
       38,
       {"down 1 11 1D 00 0008", "down 1 41 1E 01 0008", "up 1 41 1E 01 0008", "up 1 11 1D 00 0000"}},
      {"Ctrl+[",
       37,
       34,
       {"down 1 11 1D 00 0008", "down 1 DB 1A 1B 0008", "up 1 DB 1A 1B 0008", "up 1 11 1D 00 0000"}},
      {"Ctrl+1",
       37,
       10,
       {"down 1 11 1D 00 0008", "down 1 31 02 00 0008", "up 1 31 02 00 0008", "up 1 11 1D 00 0000"}},
      {"Ctrl+Enter",
       37,
       36,
       {"down 1 11 1D 00 0008", "down 1 0D 1C 0A 0008", "up 1 0D 1C 0A 0008", "up 1 11 1D 00 0000"}},
      {"Ctrl+Backspace",
       37,
       22,
       {"down 1 11 1D 00 0008", "down 1 08 0E 7F 0008", "up 1 08 0E 7F 0008", "up 1 11 1D 00 0000"}},
      {"Alt+A",
       64,
       38,
       {"down 1 12 38 00 0002", "down 1 41 1E 61 0002", "up 1 41 1E 61 0002", "up 1 12 38 00 0000"}},
      {"Shift+Tab",
       50,
       23,
       {"down 1 10 2A 00 0010", "down 1 09 0F 09 0010", "up 1 09 0F 09 0010", "up 1 10 2A 00 0000"}},
  };
  WindowApp app;
  ASSERT_TRUE(app.Start(RecordsArgv()));
  std::vector<std::string> expected;
  for (const ChordCase &c : cases) {
    app.Xdo("keydown " + std::to_string(c.modifier) + " key " + std::to_string(c.keycode) + " keyup " +
            std::to_string(c.modifier));
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
  }
  EXPECT_EQ(app.WaitReports(expected.size()), expected);
}

}  // namespace

namespace {

// A key held down repeats as the X server repeats it: key-downs of the same
// record, one key-up when it is let go.
TEST(WindowKeys, AutoRepeatGivesRepeatedKeyDowns) {
  WindowApp app;
  ASSERT_TRUE(app.Start(RecordsArgv()));
  app.Xdo("keydown 38 sleep 1.2 keyup 38");
  app.Xdo("key 39");
  std::vector<std::string> lines = app.WaitReports(5);
  ASSERT_GE(lines.size(), 5u);
  ASSERT_EQ(lines.back(), "up 1 53 1F 73 0000");
  lines.pop_back();
  ASSERT_EQ(lines.back(), "down 1 53 1F 73 0000");
  lines.pop_back();
  EXPECT_EQ(lines.back(), "up 1 41 1E 61 0000");
  lines.pop_back();
  EXPECT_GE(lines.size(), 3u);
  for (const std::string &l : lines) EXPECT_EQ(l, "down 1 41 1E 61 0000");
}

// The user's layout, set while the window is open (setxkbmap): the letter
// a key types names it, the scan code stays the physical key's, the
// character is the layout's; a dead key types nothing and the key after it
// the composed character, in code page 437.
TEST(WindowKeys, OtherLayoutsAndDeadKeys) {
  struct LayoutBack {
    ~LayoutBack() { window_test::Run("setxkbmap us"); }
  } layoutBack;
  WindowApp app;
  ASSERT_TRUE(app.Start(RecordsArgv()));
  window_test::Run("setxkbmap fr");
  app.Xdo("sleep 0.3 key 24 38 47");
  std::vector<std::string> azerty = app.WaitReports(6);
  EXPECT_EQ(azerty,
            (std::vector<std::string>{"down 1 41 10 61 0000", "up 1 41 10 61 0000", "down 1 51 1E 71 0000",
                                      "up 1 51 1E 71 0000", "down 1 4D 27 6D 0000", "up 1 4D 27 6D 0000"}));
  window_test::Run("setxkbmap us -variant intl");
  app.Xdo("sleep 0.3 key 48 38");
  std::vector<std::string> lines = app.WaitReports(10);
  lines.erase(lines.begin(), lines.begin() + std::min<size_t>(lines.size(), 6));
  EXPECT_EQ(lines, (std::vector<std::string>{"down 1 DE 28 00 0000", "up 1 DE 28 00 0000",
                                             "down 1 41 1E A0 0000", "up 1 41 1E A0 0000"}));
}

// Ctrl+C with processed input ends the process as its default handler
// does on Windows; here as an interrupt does.
TEST(WindowKeys, CtrlCEndsTheProcessWithProcessedInput) {
  WindowApp app;
  ASSERT_TRUE(app.Start(RecordsArgv()));
  app.Xdo("keydown 37 key 54 keyup 37");
  ASSERT_TRUE(app.Exited(10000));
  EXPECT_TRUE(WIFSIGNALED(app.status()) && WTERMSIG(app.status()) == SIGINT) << app.status();
}

std::vector<std::string> ProbeArgv() { return {CELLUA_WINDOW_PROBE, "scrolled"}; }

// Raw mouse records (the probe prints them whole): positions in buffer cells
// of a window scrolled to row 50, moves only from cell to cell, the five
// buttons, double clicks, both wheels in 120ths, modifiers.
TEST(WindowMouse, RecordsAsAWindowsConsoleGivesThem) {
  WindowApp app;
  ASSERT_TRUE(app.Start(ProbeArgv()));
  // A cell is 8x16 pixels: (83, 85) is in cell (10, 5), (84, 86) too.
  app.Xdo(
      "mousemove --window %w 83 85 sleep 0.2 mousemove --window %w 84 86 sleep 0.2 mousemove --window %w 91 "
      "85");
  app.Xdo("click 1 sleep 1.2 click --repeat 2 --delay 50 1 sleep 1.2");
  app.Xdo("click 3 click 2 click 8 click 9 sleep 1.2");
  app.Xdo("click 4 click 5 click 6 click 7");
  app.Xdo("keydown 50 click 1 keyup 50");
  const std::vector<std::string> expected = {
      "mouse 10 55 00000000 1 0000", "mouse 11 55 00000000 1 0000",  // moves
      "mouse 11 55 00000001 0 0000", "mouse 11 55 00000000 0 0000",  // a click
      "mouse 11 55 00000001 0 0000", "mouse 11 55 00000000 0 0000",  // a double click
      "mouse 11 55 00000001 2 0000", "mouse 11 55 00000000 0 0000",  //
      "mouse 11 55 00000002 0 0000", "mouse 11 55 00000000 0 0000",  // right
      "mouse 11 55 00000004 0 0000", "mouse 11 55 00000000 0 0000",  // middle
      "mouse 11 55 00000008 0 0000", "mouse 11 55 00000000 0 0000",  // back
      "mouse 11 55 00000010 0 0000", "mouse 11 55 00000000 0 0000",  // forward
      "mouse 11 55 00780000 4 0000", "mouse 11 55 FF880000 4 0000",  // wheel away, toward
      "mouse 11 55 FF880000 8 0000", "mouse 11 55 00780000 8 0000",  // wheel left, right
      "key 1 1 10 2A 00 0010",       "mouse 11 55 00000001 0 0010",  // Shift+click
      "mouse 11 55 00000000 0 0010", "key 0 1 10 2A 00 0000",
  };
  // The pointer may first be seen wherever the window opened under it.
  std::vector<std::string> lines = app.WaitReports(expected.size() + 1, 15000, "focus", nullptr);
  if (!lines.empty() && lines.size() > expected.size()) lines.erase(lines.begin());
  EXPECT_EQ(lines, expected);
}

// With quick edit on (the console's default mode) the mouse is the user's,
// not the script's: no records.
TEST(WindowMouse, NoRecordsInQuickEditMode) {
  WindowApp app;
  ASSERT_TRUE(app.Start(RecordsArgv()));
  app.Xdo("mousemove --window %w 20 20 click 1 click 3 click 4 mousemove --window %w 100 100");
  app.Xdo("key 38");
  EXPECT_EQ(app.WaitReports(2, 10000, "focus", nullptr),
            (std::vector<std::string>{"down 1 41 1E 61 0000", "up 1 41 1E 61 0000"}));
}

TEST(WindowFocus, GainedAndLostAsFocusEvents) {
  WindowApp app;
  ASSERT_TRUE(app.Start(RecordsArgv()));
  ASSERT_EQ(app.WaitLine("focus 1"), "focus 1");
  window_test::OtherWindow other;
  app.Xdo("windowfocus --sync " + std::to_string(other.id()));
  app.Xdo("windowfocus --sync %w");
  std::vector<std::string> lines = app.WaitReports(3, 10000, "move", "down");
  EXPECT_EQ(lines, (std::vector<std::string>{"focus 1", "focus 0", "focus 1"}));
}

// Dragging the window to another size resizes the console in whole cells
// (and the window asks the window manager to size it so): the buffer, which
// was the window's size, follows and says so.
TEST(WindowSize, ResizingTheWindowResizesTheBufferInWholeCells) {
  WindowApp app;
  ASSERT_TRUE(app.Start(RecordsArgv()));
  int incX = 0, incY = 0;
  ASSERT_TRUE(app.ResizeIncrements(&incX, &incY));
  EXPECT_EQ(incX, 8);
  EXPECT_EQ(incY, 16);
  // A size of no whole cells, as a window manager that ignores the
  // increments gives it: the part of a cell left over shows nothing.
  app.Xdo("windowsize %w 500 300");
  EXPECT_EQ(app.WaitReports(1), std::vector<std::string>{"size 62 18"});
}

// A script that makes its console window smaller makes the window smaller.
TEST(WindowSize, TheWindowFollowsTheScriptsWindowSize) {
  WindowApp app;
  ASSERT_TRUE(app.Start(RecordsArgv("small")));
  std::string geometry;
  for (int64_t until = window_test::NowMs() + 5000; window_test::NowMs() < until; usleep(20000)) {
    geometry = window_test::Run("xdotool getwindowgeometry " + std::to_string(app.window()));
    if (geometry.find("320x160") != std::string::npos) break;
  }
  EXPECT_NE(geometry.find("Geometry: 320x160"), std::string::npos) << geometry;
}

// GetCurrentFont gives the cell size in pixels, GetLargestWindowSize what
// fits the 1920x1200 screen in such cells, for two scales and another font.
TEST(WindowSize, FontAndLargestWindowFollowTheScale) {
  struct Case {
    std::vector<std::string> env;
    const char *ready;
  } cases[] = {
      {{"CELLUA_SCALE=1"}, "ready 80 25 font 8 16 largest 240 75"},
      {{"CELLUA_SCALE=2"}, "ready 80 25 font 16 32 largest 120 37"},
      {{"CELLUA_FONT=/usr/share/consolefonts/Uni2-Terminus20x10.psf.gz"},
       "ready 80 25 font 10 20 largest 192 60"},
  };
  for (const Case &c : cases) {
    WindowApp app;
    ASSERT_TRUE(app.Start(RecordsArgv(), c.env));
    EXPECT_EQ(app.readyLine(), c.ready);
  }
}

// Closing the window ends the process at once, as closing a Windows
// console window does; here as an interrupt does.
TEST(WindowClose, ClosingTheWindowEndsTheProcess) {
  WindowApp app;
  ASSERT_TRUE(app.Start(RecordsArgv()));
  app.Close();
  ASSERT_TRUE(app.Exited(10000));
  EXPECT_TRUE(WIFSIGNALED(app.status()) && WTERMSIG(app.status()) == SIGINT) << app.status();
}

}  // namespace

namespace {

using window_test::Picture;

bool ReadPng(const std::string &path, Picture *picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return false;
  picture->width = int(image.width);
  picture->height = int(image.height);
  picture->pixels.resize(size_t(image.width) * image.height);
  for (size_t i = 0; i < picture->pixels.size(); i++)
    picture->pixels[i] = uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
  return true;
}

// The picture the headless console makes of screen.lua's screen.
Picture Reference() {
  char path[] = "/tmp/cellua-window-ref-XXXXXX";
  int fd = mkstemp(path);
  if (fd >= 0) close(fd);
  std::string command = "CELLUA_FRONTEND= CELLUA_HEADLESS=80x25 CELLUA_PNG=" + std::string(path) + " " +
                        CELLUA_EXE + " " + kScripts + "/screen.lua quit";
  Picture picture;
  if (system(command.c_str()) == 0) ReadPng(path, &picture);
  unlink(path);
  return picture;
}

// How a screenshot differs from the reference drawn `scale` times larger:
// not at all, only inside the cursor's cell (70, 22), or elsewhere too.
enum class Difference { Same, CursorCell, Elsewhere };

Difference Compare(const Picture &shot, const Picture &reference, int scale) {
  if (shot.width != reference.width * scale || shot.height != reference.height * scale)
    return Difference::Elsewhere;
  Difference d = Difference::Same;
  for (int y = 0; y < shot.height; y++)
    for (int x = 0; x < shot.width; x++) {
      if (shot.At(x, y) == reference.At(x / scale, y / scale)) continue;
      bool inCursorCell = x / scale / 8 == 70 && y / scale / 16 == 22;
      if (!inCursorCell) return Difference::Elsewhere;
      d = Difference::CursorCell;
    }
  return d;
}

// Screenshots for `ms`: how many match the reference exactly (the cursor
// shown), how many differ only in the cursor's cell (the cursor hidden by
// its blink), how many otherwise.
struct ShotCounts {
  int exact = 0, cursorOff = 0, other = 0;
};

ShotCounts TakeShots(const WindowApp &app, const Picture &reference, int scale, int ms) {
  ShotCounts counts;
  for (int64_t until = window_test::NowMs() + ms; window_test::NowMs() < until;) {
    Picture shot;
    if (!app.Screenshot(&shot)) continue;
    switch (Compare(shot, reference, scale)) {
      case Difference::Same:
        counts.exact++;
        break;
      case Difference::CursorCell:
        counts.cursorOff++;
        break;
      case Difference::Elsewhere:
        counts.other++;
        break;
    }
    usleep(30000);
  }
  return counts;
}

// The window shows exactly the rasterizer's picture of the same screen
// (glyphs, colours from the changed palette, underscore, reverse video and
// the cursor), with the cursor blinking; at --scale 2 each pixel doubled.
TEST(WindowPicture, ScreenshotsMatchTheRasterizerPixelForPixel) {
  Picture reference = Reference();
  ASSERT_EQ(reference.width, 640);
  ASSERT_EQ(reference.height, 400);
  for (int scale : {1, 2}) {
    WindowApp app;
    ASSERT_TRUE(app.Start({CELLUA_EXE, kScripts + "/screen.lua"}, {"CELLUA_SCALE=" + std::to_string(scale)}));
    ShotCounts counts = TakeShots(app, reference, scale, 2500);
    EXPECT_GE(counts.exact, 1) << "scale " << scale;
    EXPECT_GE(counts.cursorOff, 1) << "scale " << scale;
    EXPECT_EQ(counts.other, 0) << "scale " << scale;
  }
}

// CELLUA_PNG: the window pictures what it shows at the end, the same
// picture the headless console makes.
TEST(WindowPicture, PictureAtTheEndIsTheWindowsPixels) {
  Picture reference = Reference();
  ASSERT_EQ(reference.width, 640);
  char path[] = "/tmp/cellua-window-png-XXXXXX";
  int fd = mkstemp(path);
  if (fd >= 0) close(fd);
  WindowApp app;
  ASSERT_TRUE(
      app.Launch({CELLUA_EXE, kScripts + "/screen.lua", "quit"}, {std::string("CELLUA_PNG=") + path}));
  ASSERT_TRUE(app.Exited(10000));
  EXPECT_TRUE(WIFEXITED(app.status()) && WEXITSTATUS(app.status()) == 0) << app.status();
  Picture picture;
  EXPECT_TRUE(ReadPng(path, &picture));
  unlink(path);
  EXPECT_EQ(Compare(picture, reference, 1), Difference::Same);
}

// The title is the console title's bytes as their code page 437 glyphs.
TEST(WindowPicture, TitleShowsCp437Glyphs) {
  WindowApp app;
  ASSERT_TRUE(app.Start({CELLUA_EXE, kScripts + "/screen.lua"}));
  std::string name;
  for (int64_t until = window_test::NowMs() + 5000; window_test::NowMs() < until; usleep(20000)) {
    name = window_test::Run("xdotool getwindowname " + std::to_string(app.window()));
    if (name.find("window") != std::string::npos) break;
  }
  EXPECT_EQ(name, "cellua \u263A\u2665 window\n");
}

}  // namespace
