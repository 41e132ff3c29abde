// The headless console: its record file, its dumps, its scripted timing and
// the end of scripted input.
#include "platform/posix/headless/headless.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// A record in the record file's own words, every field spelled out.
std::string Describe(const INPUT_RECORD &r) {
  char text[160];
  switch (r.EventType) {
    case KEY_EVENT: {
      const KEY_EVENT_RECORD &k = r.Event.KeyEvent;
      snprintf(text, sizeof text, "key %s %u char=0x%02X scan=%u state=0x%X repeat=%u",
               k.bKeyDown ? "down" : "up", k.wVirtualKeyCode,
               unsigned(static_cast<unsigned char>(k.uChar.AsciiChar)), k.wVirtualScanCode,
               k.dwControlKeyState, k.wRepeatCount);
      break;
    }
    case MOUSE_EVENT: {
      const MOUSE_EVENT_RECORD &m = r.Event.MouseEvent;
      snprintf(text, sizeof text, "mouse %d %d buttons=0x%X flags=0x%X state=0x%X", m.dwMousePosition.X,
               m.dwMousePosition.Y, m.dwButtonState, m.dwEventFlags, m.dwControlKeyState);
      break;
    }
    case FOCUS_EVENT:
      snprintf(text, sizeof text, "focus %d", r.Event.FocusEvent.bSetFocus);
      break;
    case WINDOW_BUFFER_SIZE_EVENT:
      snprintf(text, sizeof text, "size %d %d", r.Event.WindowBufferSizeEvent.dwSize.X,
               r.Event.WindowBufferSizeEvent.dwSize.Y);
      break;
    case MENU_EVENT:
      snprintf(text, sizeof text, "menu %u", r.Event.MenuEvent.dwCommandId);
      break;
    default:
      snprintf(text, sizeof text, "type %u", r.EventType);
  }
  return text;
}

TEST(RecordFile, LinesBecomeRecords) {
  struct Case {
    const char *line;
    const char *record;
  };
  const Case cases[] = {
      {"key down 0x1B", "key down 27 char=0x00 scan=0 state=0x0 repeat=1"},
      {"key up 65 char=a scan=30 state=0x10 repeat=3", "key up 65 char=0x61 scan=30 state=0x10 repeat=3"},
      {"  key down 13 char=0x0D  # Enter", "key down 13 char=0x0D scan=0 state=0x0 repeat=1"},
      {"key down 0x41 repeat=0 char=#", "key down 65 char=0x23 scan=0 state=0x0 repeat=0"},
      {"key down 0xBA char=\xC3\xA9", "key down 186 char=0x82 scan=0 state=0x0 repeat=1"},
      {"mouse 3 4", "mouse 3 4 buttons=0x0 flags=0x0 state=0x0"},
      {"mouse 79 24 buttons=0xFF880000 flags=4 state=0x100",
       "mouse 79 24 buttons=0xFF880000 flags=0x4 state=0x100"},
      {"focus 0", "focus 0"},
      {"size 120 40\r", "size 120 40"},
      {"menu 0x10", "menu 16"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<headless::ScriptedRecord> records;
    int line = 0;
    std::string error;
    ASSERT_TRUE(headless::ParseRecords(c.line, &records, &line, &error)) << error;
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(Describe(records[0].record), c.record);
  }
}

TEST(RecordFile, WaitsAccumulateAndCommentsAreSkipped) {
  std::vector<headless::ScriptedRecord> records;
  int line = 0;
  std::string error;
  ASSERT_TRUE(headless::ParseRecords("# start\nfocus 1\n\nwait 100\nfocus 0\nwait 50\nwait 0x10\nfocus 1\n",
                                     &records, &line, &error));
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].dueMs, 0);
  EXPECT_EQ(records[1].dueMs, 100);
  EXPECT_EQ(records[2].dueMs, 166);
}

TEST(RecordFile, DumpAndQuitAreActionsInLine) {
  std::vector<headless::ScriptedRecord> records;
  int line = 0;
  std::string error;
  ASSERT_TRUE(headless::ParseRecords("focus 1\ndump\nwait 20\ndump # frame two\nquit\nfocus 0\n", &records,
                                     &line, &error))
      << error;
  ASSERT_EQ(records.size(), 5u);
  const headless::Action want[] = {headless::Action::Queue, headless::Action::Dump, headless::Action::Dump,
                                   headless::Action::Quit, headless::Action::Queue};
  const int64_t due[] = {0, 0, 20, 20, 20};
  for (size_t i = 0; i < records.size(); i++) {
    EXPECT_EQ(records[i].action, want[i]) << i;
    EXPECT_EQ(records[i].dueMs, due[i]) << i;
  }
}

TEST(RecordFile, LongWaitsStayWithinTheClock) {
  // 3000 of the longest waits: over 400 years, more than the nanosecond
  // clock that the front end sleeps on can count.
  std::string text = "focus 1\n";
  for (int i = 0; i < 3000; i++) text += "wait 0xFFFFFFFF\n";
  text += "focus 0\n";
  std::vector<headless::ScriptedRecord> records;
  int line = 0;
  std::string error;
  ASSERT_TRUE(headless::ParseRecords(text, &records, &line, &error)) << error;
  ASSERT_EQ(records.size(), 2u);
  EXPECT_GT(records[1].dueMs, int64_t(0xFFFFFFFF) * 200);  // longer than any run
  EXPECT_LT(records[1].dueMs, INT64_MAX / 1'000'000 / 2);
}

TEST(RecordFile, MalformedLinesNameTheirLine) {
  struct Case {
    const char *text;
    int line;
    const char *error;
  };
  const Case cases[] = {
      {"jump 1", 1, "unknown record 'jump'"},
      {"focus 1\nkey sideways 65", 2, "key needs down or up"},
      {"key down", 1, "missing virtual-key code"},
      {"key down 0x10000", 1, "bad virtual-key code"},
      {"key down 65 char=ab", 1, "bad value 'ab' for char"},
      {"key down 65 char=0x100", 1, "bad value '0x100' for char"},
      {"key down 65 char=\xE2\x82\xAC", 1, "for char"},
      {"key down 65 char=\xC1\x81", 1, "for char"},  // 'A' in an overlong form
      {"key down 65 char=\xE0\x80\xA0", 1, "for char"},
      {"key down 65 repeat=1 repeat=2", 1, "'repeat' given twice"},
      {"key down 65 colour=3", 1, "unexpected 'colour=3'"},
      {"\n\nmouse 1", 3, "missing Y"},
      {"mouse 1 2 buttons=x", 1, "bad value 'x' for buttons"},
      {"focus 2", 1, "bad focus flag"},
      {"focus 1 1", 1, "unexpected '1'"},
      {"size 80", 1, "missing ROWS"},
      {"wait -5", 1, "bad milliseconds"},
      {"menu", 1, "missing command id"},
      {"dump 1", 1, "unexpected '1'"},
      {"quit now", 1, "unexpected 'now'"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<headless::ScriptedRecord> records;
    int line = 0;
    std::string error;
    EXPECT_FALSE(headless::ParseRecords(c.text, &records, &line, &error));
    EXPECT_EQ(line, c.line);
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

TEST(HeadlessSize, Forms) {
  struct Case {
    const char *text;
    bool ok;
    SHORT cols, rows;
  };
  const Case cases[] = {
      {"80x25", true, 80, 25},  {"1x1", true, 1, 1},          {"80X25", false, 0, 0},
      {"80x", false, 0, 0},     {"x25", false, 0, 0},         {"0x25", false, 0, 0},
      {"-1x5", false, 0, 0},    {"80x25x", false, 0, 0},      {" 80x25", false, 0, 0},
      {"32768x1", false, 0, 0}, {"30000x30000", false, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    COORD size{};
    EXPECT_EQ(headless::ParseSize(c.text, &size), c.ok);
    if (c.ok) {
      EXPECT_EQ(size.X, c.cols);
      EXPECT_EQ(size.Y, c.rows);
    }
  }
}

TEST(Dumps, WindowAsGlyphsAndAttributes) {
  model::ModelInit({4, 3}, nullptr);
  model::ScreenBuffer &b = *model::TheConsole().active;
  const char bytes[3][4] = {{'\x01', 'A', '\0', ' '}, {' ', '\xDB', ' ', ' '}, {' ', ' ', ' ', '\xFF'}};
  for (int y = 0; y < 3; y++)
    for (int x = 0; x < 4; x++) {
      b.At(x, y).Char.AsciiChar = bytes[y][x];
      b.At(x, y).Attributes = WORD(0x100 | (y * 0x10 + x));
    }
  EXPECT_EQ(headless::ScreenText(b),
            "\u263A"
            "A\n \u2588\n   \u00A0\n");
  EXPECT_EQ(headless::AttributeText(b), "00010203\n10111213\n20212223\n");

  b.window = {1, 1, 2, 2};
  EXPECT_EQ(headless::ScreenText(b), "\u2588\n\n");
  EXPECT_EQ(headless::AttributeText(b), "1112\n2122\n");
}

class HeadlessRun : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/cellua-headless-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    for (const char *name : {"/input", "/screen", "/attrs"}) unlink((dir + name).c_str());
    rmdir(dir.c_str());
    unsetenv("CELLUA_INPUT");
    unsetenv("CELLUA_SCREEN");
    unsetenv("CELLUA_ATTRS");
    unsetenv("CELLUA_HEADLESS");
  }
  void Input(const char *text) {
    std::ofstream(dir + "/input") << text;
    setenv("CELLUA_INPUT", (dir + "/input").c_str(), 1);
  }
  std::string Read(const char *name) {
    std::stringstream s;
    s << std::ifstream(dir + name).rdbuf();
    return s.str();
  }
  std::string dir;
};

TEST_F(HeadlessRun, ScriptedRecordsArriveOnTheirDueTimes) {
  Input("key down 1\nwait 30\nkey down 2\n");
  headless::Start("8x2");
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  DWORD n = 0;
  ASSERT_TRUE(GetNumberOfConsoleInputEvents(in, &n));
  EXPECT_EQ(n, 1u);
  INPUT_RECORD r{};
  ASSERT_TRUE(ReadConsoleInputA(in, &r, 1, &n));
  EXPECT_EQ(r.Event.KeyEvent.wVirtualKeyCode, 1);
  LARGE_INTEGER f, t0, t1;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&t0);
  ASSERT_TRUE(ReadConsoleInputA(in, &r, 1, &n));
  QueryPerformanceCounter(&t1);
  EXPECT_EQ(r.Event.KeyEvent.wVirtualKeyCode, 2);
  EXPECT_GE((t1.QuadPart - t0.QuadPart) * 1000 / f.QuadPart, 20);  // part of the wait was spent before t0
}

TEST_F(HeadlessRun, ExhaustedInputEndsTheRunAfterTheDumps) {
  Input("focus 1\n");
  setenv("CELLUA_SCREEN", (dir + "/screen").c_str(), 1);
  setenv("CELLUA_ATTRS", (dir + "/attrs").c_str(), 1);
  setenv("CELLUA_HEADLESS", "3x1", 1);
  EXPECT_EXIT(
      {
        model::TheConsole().created = false;
        HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
        HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
        DWORD n;
        WriteConsoleA(out, "\x02!", 2, &n, nullptr);
        INPUT_RECORD r;
        ReadConsoleInputA(in, &r, 1, &n);
        ReadConsoleInputA(in, &r, 1, &n);
      },
      ::testing::ExitedWithCode(1), "headless input exhausted while the script waits for input");
  EXPECT_EQ(Read("/screen"), "\u263B!\n");
  EXPECT_EQ(Read("/attrs"), "070707\n");
}

TEST_F(HeadlessRun, BadConfigurationEndsTheRun) {
  EXPECT_EXIT(headless::Start("80by25"), ::testing::ExitedWithCode(1),
              "CELLUA_HEADLESS must be COLSxROWS, for example 80x25 \\(got '80by25'\\)");
  Input("focus 1\nwait x\n");
  std::string pattern = dir + "/input:2: bad milliseconds 'x'";
  EXPECT_EXIT(headless::Start("80x25"), ::testing::ExitedWithCode(1), pattern);
  for (std::string path : {dir + "/missing", dir}) {
    setenv("CELLUA_INPUT", path.c_str(), 1);
    EXPECT_EXIT(headless::Start("80x25"), ::testing::ExitedWithCode(1), "cannot read CELLUA_INPUT file")
        << path;
  }
}

}  // namespace
