// Screen-buffer creation and activation, titles, console modes and the
// character-stream read of the console model.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>
#include <deque>
#include <string>

#include "platform/posix/model/model.h"

namespace {

using model::TheConsole;

INPUT_RECORD Key(char c, WORD vk = 0, bool down = true, WORD repeat = 1) {
  INPUT_RECORD r{};
  r.EventType = KEY_EVENT;
  r.Event.KeyEvent.bKeyDown = down;
  r.Event.KeyEvent.wRepeatCount = repeat;
  r.Event.KeyEvent.wVirtualKeyCode = vk;
  r.Event.KeyEvent.uChar.AsciiChar = c;
  return r;
}

// Types `text` as a user would: a press and a release per character.
void Type(const std::string &text) {
  for (char c : text) {
    model::QueueInput(Key(c));
    model::QueueInput(Key(c, 0, false));
  }
}

std::string Row(model::ScreenBuffer &b, int y) {
  std::string s;
  for (int x = 0; x < b.size.X; x++) s += b.At(x, y).Char.AsciiChar;
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

int TitleNotices = 0;
int ModeNotices = 0;
int Interrupts = 0;
model::Frontend CountingFrontend() {
  model::Frontend f{};
  f.InputModeChanged = [] { ModeNotices++; };
  f.TitleChanged = [] { TitleNotices++; };
  return f;
}
const model::Frontend kCountingFrontend = CountingFrontend();

class ModelHandles : public ::testing::Test {
 protected:
  void SetUp() override {
    TitleNotices = ModeNotices = Interrupts = 0;
    model::ModelInit({80, 25}, &kCountingFrontend);
    out = TheConsole().stdOut;
    in = TheConsole().stdIn;
  }
  std::string ReadConsole(DWORD length) {
    std::string text(length, '\0');
    DWORD n = 12345;
    EXPECT_TRUE(ReadConsoleA(in, text.data(), length, &n, nullptr)) << GetLastError();
    text.resize(n);
    return text;
  }
  HANDLE out, in;
};

TEST_F(ModelHandles, NewBufferTakesTheActiveWindowAndColours) {
  model::Console &con = TheConsole();
  model::ScreenBuffer *big = model::NewScreenBuffer({120, 300}, {10, 20, 59, 39});
  big->attributes = 0x1E;
  big->popupAttributes = 0x3F;
  big->palette[3] = 0x123456;
  big->cursor = {7, 8};
  big->outputMode = 0;
  con.active = big;

  HANDLE h =
      CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, 0, nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  model::ScreenBuffer *b = model::LookupScreen(h, GENERIC_READ | GENERIC_WRITE);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(con.active, big);
  EXPECT_EQ(b->size.X, 50);
  EXPECT_EQ(b->size.Y, 20);
  EXPECT_EQ(b->window.Left, 0);
  EXPECT_EQ(b->window.Top, 0);
  EXPECT_EQ(b->window.Right, 49);
  EXPECT_EQ(b->window.Bottom, 19);
  EXPECT_EQ(b->cursor.X, 0);
  EXPECT_EQ(b->cursor.Y, 0);
  EXPECT_EQ(b->attributes, 0x1E);
  EXPECT_EQ(b->popupAttributes, 0x3F);
  EXPECT_EQ(b->palette[3], 0x123456u);
  EXPECT_EQ(b->outputMode, DWORD(ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT));
  EXPECT_EQ(b->storage.size(), 50u * 20u);
  EXPECT_EQ(b->storage.back().Char.AsciiChar, ' ');
  EXPECT_EQ(b->storage.back().Attributes, 0x1E);
}

TEST_F(ModelHandles, CreatedHandlesDifferAndKeepTheirAccess) {
  HANDLE a =
      CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, 0, nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  HANDLE r =
      CreateConsoleScreenBuffer(GENERIC_READ, FILE_SHARE_READ, nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  ASSERT_NE(a, INVALID_HANDLE_VALUE);
  ASSERT_NE(r, INVALID_HANDLE_VALUE);
  EXPECT_NE(a, r);
  EXPECT_NE(model::LookupScreen(a, 0), model::LookupScreen(r, 0));
  EXPECT_EQ(model::LookupScreen(r, 0)->shareMode, DWORD(FILE_SHARE_READ));
  EXPECT_EQ(model::LookupScreen(r, GENERIC_WRITE), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  DWORD mode;
  EXPECT_TRUE(GetConsoleMode(r, &mode));

  SetLastError(0);
  EXPECT_EQ(CreateConsoleScreenBuffer(GENERIC_READ, 0, nullptr, 2, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST_F(ModelHandles, OnlyScreenBuffersBecomeActive) {
  model::Console &con = TheConsole();
  model::ScreenBuffer *first = con.active;
  HANDLE h =
      CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, 0, nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);

  EXPECT_FALSE(SetConsoleActiveScreenBuffer(in));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(SetConsoleActiveScreenBuffer(nullptr));
  EXPECT_EQ(con.active, first);

  EXPECT_TRUE(SetConsoleActiveScreenBuffer(h));
  EXPECT_EQ(con.active, model::LookupScreen(h, 0));
  // The first buffer still has its standard handles, so it stays alive.
  EXPECT_TRUE(SetConsoleActiveScreenBuffer(out));
  EXPECT_EQ(con.active, first);
}

TEST_F(ModelHandles, AClosedBufferLivesWhileItIsShown) {
  model::Console &con = TheConsole();
  HANDLE h =
      CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, 0, nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  ASSERT_TRUE(SetConsoleActiveScreenBuffer(h));
  model::ScreenBuffer *shown = con.active;
  ASSERT_TRUE(CloseHandle(h));
  EXPECT_EQ(con.active, shown);
  EXPECT_EQ(con.buffers.size(), 2u);
  ASSERT_TRUE(SetConsoleActiveScreenBuffer(out));
  EXPECT_EQ(con.buffers.size(), 1u);
}

TEST_F(ModelHandles, NoConsoleNoBuffersOrTitles) {
  model::ModelSetFileStdHandles();
  char title[16];
  EXPECT_EQ(CreateConsoleScreenBuffer(GENERIC_READ, 0, nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetConsoleTitleA(title, sizeof title), 0u);
  EXPECT_FALSE(SetConsoleTitleA("x"));
  DWORD mode;
  EXPECT_FALSE(GetConsoleMode(TheConsole().stdOut, &mode));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

TEST_F(ModelHandles, TitleIsCutToTheBufferAndReportsItsLength) {
  ASSERT_TRUE(SetConsoleTitleA("Hello, console"));
  EXPECT_EQ(TitleNotices, 1);
  char buffer[8];
  memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(GetConsoleTitleA(buffer, 6), 14u);
  EXPECT_STREQ(buffer, "Hello");
  EXPECT_EQ(buffer[6], '#');
  EXPECT_EQ(GetConsoleTitleA(buffer, 0), 14u);
  EXPECT_EQ(buffer[0], 'H');

  EXPECT_TRUE(SetConsoleTitleA("Hello, console"));
  EXPECT_EQ(TitleNotices, 1);  // unchanged, so no notice
  EXPECT_TRUE(SetConsoleTitleA(""));
  EXPECT_EQ(GetConsoleTitleA(buffer, sizeof buffer), 0u);
  EXPECT_STREQ(buffer, "");
  EXPECT_FALSE(SetConsoleTitleA(nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  std::string huge(70000, 'x');
  EXPECT_FALSE(SetConsoleTitleA(huge.c_str()));
}

TEST_F(ModelHandles, OriginalTitleIsTheCommandLine) {
  char original[4096];
  DWORD n = GetConsoleOriginalTitleA(original, sizeof original);
  ASSERT_GT(n, 0u);
  EXPECT_EQ(strlen(original), n);
  EXPECT_NE(std::string(original).find("unit_tests"), std::string::npos) << original;

  char title[4096];
  EXPECT_EQ(GetConsoleTitleA(title, sizeof title), n);
  EXPECT_STREQ(title, original);
  SetConsoleTitleA("changed");
  char again[4096];
  EXPECT_EQ(GetConsoleOriginalTitleA(again, sizeof again), n);
  EXPECT_STREQ(again, original);

  // Too small a buffer gives zero without an error.
  char small[4];
  SetLastError(ERROR_INVALID_HANDLE);
  EXPECT_EQ(GetConsoleOriginalTitleA(small, sizeof small), 0u);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
  EXPECT_EQ(small[3], '\0');
}

TEST_F(ModelHandles, ModesStartAtTheWindowsDefaults) {
  DWORD mode = 0;
  ASSERT_TRUE(GetConsoleMode(in, &mode));
  EXPECT_EQ(mode, 0x1F7u);
  ASSERT_TRUE(GetConsoleMode(out, &mode));
  EXPECT_EQ(mode, 0x3u);
  EXPECT_FALSE(GetConsoleMode(out, nullptr));
  EXPECT_FALSE(GetConsoleMode(nullptr, &mode));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

TEST_F(ModelHandles, SetModeChecksItsBits) {
  struct Case {
    bool input;
    DWORD set;
    bool ok;
    DWORD after;
  } cases[] = {
      {true, 0x1F7, true, 0x1F7},
      {true, ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS, true, ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS},
      // Without ENABLE_EXTENDED_FLAGS the extended bits keep their values.
      {true, ENABLE_MOUSE_INPUT, true, 0x1F0},
      {true, 0x400, false, 0x1F7},
      {true, 0x1F7 | ENABLE_VIRTUAL_TERMINAL_INPUT, false, 0x1F7},
      {true, ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT | ENABLE_EXTENDED_FLAGS, false, 0x1F7},
      {false, 0, true, 0},
      {false, 0x13, true, 0x13},
      {false, 0x20, false, 0x3},
      // No virtual-terminal sequences here.
      {false, 0x3 | ENABLE_VIRTUAL_TERMINAL_PROCESSING, false, 0x3},
      {false, 0x3 | DISABLE_NEWLINE_AUTO_RETURN, false, 0x3},
  };
  for (const Case &c : cases) {
    SetUp();
    HANDLE h = c.input ? in : out;
    SetLastError(0);
    EXPECT_EQ(SetConsoleMode(h, c.set), c.ok) << std::hex << c.set;
    if (!c.ok) {
      EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    }
    DWORD mode = 0;
    GetConsoleMode(h, &mode);
    EXPECT_EQ(mode, c.after) << std::hex << c.set;
    EXPECT_EQ(ModeNotices, c.input && c.after != 0x1F7 ? 1 : 0) << std::hex << c.set;
  }
}

TEST_F(ModelHandles, OutputModesBelongToEachBuffer) {
  HANDLE h =
      CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, 0, nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  ASSERT_TRUE(SetConsoleMode(h, ENABLE_PROCESSED_OUTPUT));
  DWORD mode;
  GetConsoleMode(out, &mode);
  EXPECT_EQ(mode, 0x3u);
  GetConsoleMode(h, &mode);
  EXPECT_EQ(mode, 0x1u);
}

TEST_F(ModelHandles, CookedReadEditsAndEchoesALine) {
  model::ScreenBuffer &screen = *TheConsole().active;
  Type("ab\bc");
  INPUT_RECORD mouse{};
  mouse.EventType = MOUSE_EVENT;
  model::QueueInput(mouse);
  model::QueueInput(Key(0, VK_LEFT));  // moves the cursor; Enter still takes the whole line
  Type("\r");
  Type("next");

  EXPECT_EQ(ReadConsole(100), "ac\r\n");
  EXPECT_EQ(Row(screen, 0), "ac");
  EXPECT_EQ(screen.cursor.X, 0);
  EXPECT_EQ(screen.cursor.Y, 1);
  // The release of Enter and the next line stay queued.
  EXPECT_EQ(TheConsole().input.records.size(), 9u);
}

TEST_F(ModelHandles, CookedLineLongerThanTheReadIsHandedOutInParts) {
  Type("hello\r");
  EXPECT_EQ(ReadConsole(3), "hel");
  EXPECT_EQ(ReadConsole(3), "lo\r");
  EXPECT_EQ(ReadConsole(3), "\n");
}

TEST_F(ModelHandles, CookedReadHonoursRepeatsEchoAndProcessedInput) {
  model::ScreenBuffer &screen = *TheConsole().active;
  ASSERT_TRUE(SetConsoleMode(in, ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT));
  model::QueueInput(Key('x', 'X', true, 3));
  Type("\b\r");
  EXPECT_EQ(ReadConsole(10), "xx\r\n");
  EXPECT_EQ(Row(screen, 0), "");  // echo off

  // Without processed input backspace and Ctrl+C are characters and Enter a
  // lone CR.
  ASSERT_TRUE(SetConsoleMode(in, ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT));
  Type("a\b\x03\r");
  EXPECT_EQ(ReadConsole(10), "a\b\x03\r");
}

// A line ends part-way through a repeated key; the other presses stay queued.
TEST_F(ModelHandles, CookedLineLeavesTheRestOfARepeatedEnter) {
  model::QueueInput(Key('a'));
  model::QueueInput(Key('\r', VK_RETURN, true, 3));
  EXPECT_EQ(ReadConsole(10), "a\r\n");
  EXPECT_EQ(ReadConsole(10), "\r\n");
  EXPECT_EQ(ReadConsole(10), "\r\n");
  EXPECT_TRUE(TheConsole().input.records.empty());
}

// Backspace takes back an echo that wrapped to the next row, also after the
// wrap scrolled the buffer.
TEST_F(ModelHandles, BackspaceTakesBackAWrappedEcho) {
  model::ModelInit({10, 3}, &kCountingFrontend);
  in = TheConsole().stdIn;
  model::ScreenBuffer &screen = *TheConsole().active;
  Type("abcdefghij\bZ\r");
  EXPECT_EQ(ReadConsole(20), "abcdefghiZ\r\n");
  EXPECT_EQ(Row(screen, 0), "abcdefghiZ");
  EXPECT_EQ(Row(screen, 1), "");

  // The cursor is on the last row, so the wrap scrolls.
  Type("0123456789\b\r");
  EXPECT_EQ(ReadConsole(20), "012345678\r\n");
  EXPECT_EQ(Row(screen, 0), "");
  EXPECT_EQ(Row(screen, 1), "012345678");
  EXPECT_EQ(screen.cursor.X, 0);
  EXPECT_EQ(screen.cursor.Y, 2);
}

// A tab echoes as blanks up to the next stop and a bell as nothing;
// backspace takes back exactly what the echo wrote.
TEST_F(ModelHandles, BackspaceTakesBackAWholeTab) {
  model::ScreenBuffer &screen = *TheConsole().active;
  Type("ab\t\bc\tx\a\b\r");
  EXPECT_EQ(ReadConsole(20), "abc\tx\r\n");
  EXPECT_EQ(Row(screen, 0), "abc     x");
}

// A front end that redraws only when the console's change count has moved,
// as the terminal does, and is given one scripted key per wait.
std::deque<INPUT_RECORD> ScriptedKeys;
std::string ShownRow;
uint64_t ShownChanges = 0;
model::Frontend CountTrustingFrontend() {
  model::Frontend f{};
  f.Present = [](bool) {
    if (TheConsole().screenChanges == ShownChanges) return;
    ShownChanges = TheConsole().screenChanges;
    ShownRow = Row(*TheConsole().active, 0);
  };
  f.WaitInput = [](int) {
    model::QueueInput(ScriptedKeys.front());
    ScriptedKeys.pop_front();
  };
  return f;
}
const model::Frontend kCountTrustingFrontend = CountTrustingFrontend();

// The screen is shown while the read waits for each key; what backspace
// erased must count as a change, or the erased character stays in view.
TEST_F(ModelHandles, BackspaceEchoCountsAsAScreenChange) {
  model::ModelInit({20, 2}, &kCountTrustingFrontend);
  in = TheConsole().stdIn;
  ShownChanges = 0;
  ScriptedKeys = {Key('a'), Key('b'), Key('\b'), Key('\r')};
  EXPECT_EQ(ReadConsole(20), "a\r\n");
  EXPECT_EQ(ShownRow, "a");  // shown before Enter arrived
}

// Insert switches a read between inserting and typing over; the cursor
// shows larger while the read types over, and the read leaves it as it was.
std::vector<DWORD> ShownSizes;
model::Frontend CursorWatchingFrontend() {
  model::Frontend f{};
  f.Present = [](bool) { ShownSizes.push_back(model::ShownCursorSize(*TheConsole().active)); };
  f.WaitInput = [](int) {
    model::QueueInput(ScriptedKeys.front());
    ScriptedKeys.pop_front();
  };
  return f;
}
const model::Frontend kCursorWatchingFrontend = CursorWatchingFrontend();

TEST_F(ModelHandles, OverwriteShowsALargerCursor) {
  model::ModelInit({20, 2}, &kCursorWatchingFrontend);
  in = TheConsole().stdIn;
  ScriptedKeys = {Key('a'), Key(0, VK_INSERT), Key(0, VK_HOME), Key('b'), Key(0, VK_INSERT), Key('\r')};
  ShownSizes.clear();
  EXPECT_EQ(ReadConsole(20), "b\r\n");
  EXPECT_EQ(ShownSizes, (std::vector<DWORD>{25, 25, 50, 50, 50, 25}));
  EXPECT_EQ(model::ShownCursorSize(*TheConsole().active), 25u);

  // Started in overwrite mode, the cursor is normal until Insert.
  ASSERT_TRUE(SetConsoleMode(
      in, ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_EXTENDED_FLAGS));
  CONSOLE_CURSOR_INFO big{80, TRUE};
  ASSERT_TRUE(SetConsoleCursorInfo(out, &big));
  ScriptedKeys = {Key('a'), Key(0, VK_HOME), Key('b'), Key(0, VK_INSERT), Key('\r')};
  ShownSizes.clear();
  EXPECT_EQ(ReadConsole(20), "b\r\n");
  EXPECT_EQ(ShownSizes, (std::vector<DWORD>{80, 80, 80, 80, 40}));
}

// Under code page 65001 a line read echoes a wide character over two cells,
// one that would start on the last column on the next row, and gives the
// line as UTF-8.
TEST_F(ModelHandles, Utf8LineReadEchoesWideCharacters) {
  model::SetCodePage(model::kCodePageUtf8);
  model::ModelInit({9, 3}, &kCountingFrontend);
  in = TheConsole().stdIn;
  INPUT_RECORD wide = Key(0);
  wide.Event.KeyEvent.uChar.UnicodeChar = 0x65E5;  // 日
  for (int i = 0; i < 5; i++) model::QueueInput(wide);
  model::QueueInput(Key('\b'));
  model::QueueInput(wide);
  model::QueueInput(Key('\r'));
  std::string line = ReadConsole(40);
  model::SetCodePage(model::kCodePage437);
  EXPECT_EQ(line, "\u65e5\u65e5\u65e5\u65e5\u65e5\r\n");
  model::ScreenBuffer &b = *TheConsole().active;
  for (int x = 0; x < 8; x++) {
    EXPECT_EQ(b.At(x, 0).Char.UnicodeChar, 0x65E5) << x;
    EXPECT_EQ(b.At(x, 0).Attributes & 0x300, x % 2 ? COMMON_LVB_TRAILING_BYTE : COMMON_LVB_LEADING_BYTE) << x;
  }
  EXPECT_EQ(b.At(8, 0).Char.UnicodeChar, ' ');
  EXPECT_EQ(b.At(0, 1).Char.UnicodeChar, 0x65E5);
  EXPECT_EQ(b.At(1, 1).Attributes & 0x300, COMMON_LVB_TRAILING_BYTE);
  EXPECT_EQ(b.cursor.X, 0);
  EXPECT_EQ(b.cursor.Y, 2);
}

TEST_F(ModelHandles, CtrlCInterruptsAReadUnderProcessedInput) {
  auto old = signal(SIGINT, [](int) { Interrupts++; });
  Type("ab\x03");
  Type("z\r");
  char buffer[10];
  DWORD n = 7;
  EXPECT_FALSE(ReadConsoleA(in, buffer, sizeof buffer, &n, nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_OPERATION_ABORTED));
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(Interrupts, 1);
  EXPECT_EQ(ReadConsole(10), "z\r\n");  // the interrupted line is gone

  ASSERT_TRUE(SetConsoleMode(in, ENABLE_PROCESSED_INPUT));
  Type("q\x03");
  EXPECT_EQ(ReadConsole(10), "q");  // what came before it first
  EXPECT_FALSE(ReadConsoleA(in, buffer, sizeof buffer, &n, nullptr));
  EXPECT_EQ(Interrupts, 2);
  signal(SIGINT, old);
}

TEST_F(ModelHandles, RawReadTakesWhatIsThere) {
  ASSERT_TRUE(SetConsoleMode(in, 0));
  Type("hi");
  model::QueueInput(Key(0, VK_F1));
  model::QueueInput(Key('\r', VK_RETURN));
  EXPECT_EQ(ReadConsole(10), "hi\r");
  Type("xyz");
  EXPECT_EQ(ReadConsole(1), "x");
  EXPECT_EQ(ReadConsole(10), "yz");
  model::QueueInput(Key('k', 'K', true, 5));
  EXPECT_EQ(ReadConsole(2), "kk");
  EXPECT_EQ(ReadConsole(10), "kkk");
}

TEST_F(ModelHandles, ReadFailsWithoutInput) {
  char buffer[4];
  DWORD n;
  EXPECT_FALSE(ReadConsoleA(out, buffer, sizeof buffer, &n, nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(ReadConsoleA(nullptr, buffer, sizeof buffer, &n, nullptr));
  // Nothing queued and no front end to wait on: the read cannot block forever.
  ASSERT_TRUE(SetConsoleMode(in, 0));
  EXPECT_FALSE(ReadConsoleA(in, buffer, sizeof buffer, &n, nullptr));
  EXPECT_TRUE(ReadConsoleA(in, buffer, 0, &n, nullptr));
  EXPECT_EQ(n, 0u);
}

}  // namespace
