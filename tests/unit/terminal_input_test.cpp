// The terminal's input side over a fresh console model: what reaches the
// input queue, which modes the terminal is asked for and when, and Ctrl+C.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <string>

#include "platform/posix/model/model.h"
#include "platform/posix/terminal/input.h"

namespace {

std::string Written, ModesOn, ModesOff;
int Restores = 0;

void WriteHook(std::string_view bytes) { Written += bytes; }
void SetModesHook(std::string_view on, std::string_view off) { ModesOn = on, ModesOff = off; }
void RestoreHook() { Restores++; }
void RestoreLoudly() { fputs("terminal given back\n", stderr); }

class TerminalInput : public ::testing::Test {
 protected:
  void SetUp() override {
    model::ModelInit(COORD{80, 25}, nullptr);
    // Which terminal this is comes from the environment: none in particular.
    setenv("TERM", "xterm-256color", 1);
    unsetenv("XTERM_VERSION");
    Written.clear(), ModesOn.clear(), ModesOff.clear();
    Restores = 0;
  }
  void Attach() {
    terminal_input::Attach({WriteHook, SetModesHook, RestoreHook, nullptr});
    Written.clear();
  }
  static std::deque<INPUT_RECORD> &Queue() { return model::TheConsole().input.records; }
  static void SetMode(DWORD mode) {
    model::TheConsole().input.mode = mode;
    terminal_input::InputModeChanged();
  }
};

constexpr const char *kMouseOn = "\x1b[?1000h\x1b[?1003h\x1b[?1006h";
constexpr const char *kMouseOff = "\x1b[?1006l\x1b[?1003l\x1b[?1000l";

TEST_F(TerminalInput, AttachTurnsOnTheInputModesAndAsksForKittyFlags) {
  terminal_input::Attach({WriteHook, SetModesHook, RestoreHook, nullptr});
  // The default mode has quick-edit on, so no mouse reports yet.
  EXPECT_EQ(Written, "\x1b[?2004h\x1b[?1004h\x1b[?9001h\x1b[?1h\x1b=\x1b[?u");
  EXPECT_EQ(ModesOn, "\x1b[?2004h\x1b[?1004h\x1b[?9001h\x1b[?1h\x1b=");
  EXPECT_EQ(ModesOff, "\x1b[?1l\x1b>\x1b[?9001l\x1b[?1004l\x1b[?2004l");
}

TEST_F(TerminalInput, XtermIsAskedForEscapeMetaAndModifyOtherKeys) {
  setenv("XTERM_VERSION", "XTerm(379)", 1);
  terminal_input::Attach({WriteHook, SetModesHook, RestoreHook, nullptr});
  EXPECT_EQ(ModesOn, "\x1b[?2004h\x1b[?1004h\x1b[?9001h\x1b[?1h\x1b=\x1b[?1036s\x1b[?1036h\x1b[>4;2m");
  EXPECT_EQ(ModesOff, "\x1b[>4m\x1b[?1036r\x1b[?1l\x1b>\x1b[?9001l\x1b[?1004l\x1b[?2004l");
  // kitty started from an xterm inherits XTERM_VERSION, but names itself.
  setenv("TERM", "xterm-kitty", 1);
  terminal_input::Attach({WriteHook, SetModesHook, RestoreHook, nullptr});
  EXPECT_EQ(ModesOn.find("\x1b[>4;2m"), std::string::npos);
}

TEST_F(TerminalInput, MouseReportingFollowsTheInputMode) {
  Attach();
  const DWORD base = ENABLE_PROCESSED_INPUT | ENABLE_EXTENDED_FLAGS;
  struct Step {
    DWORD mode;
    std::string written;
  } steps[] = {
      {base | ENABLE_MOUSE_INPUT, kMouseOn},
      {base | ENABLE_MOUSE_INPUT | ENABLE_WINDOW_INPUT, ""},  // no change: nothing sent
      {base | ENABLE_MOUSE_INPUT | ENABLE_QUICK_EDIT_MODE, kMouseOff},
      {base | ENABLE_QUICK_EDIT_MODE, ""},
      {base | ENABLE_MOUSE_INPUT, kMouseOn},
      {base, kMouseOff},
  };
  for (const Step &step : steps) {
    Written.clear();
    SetMode(step.mode);
    EXPECT_EQ(Written, step.written) << std::hex << step.mode;
    bool on = (step.mode & ENABLE_MOUSE_INPUT) && !(step.mode & ENABLE_QUICK_EDIT_MODE);
    EXPECT_EQ(ModesOn.find(kMouseOn) != std::string::npos, on) << "taken again with the mouse as it is now";
    EXPECT_EQ(ModesOff.find(kMouseOff) != std::string::npos, on);
  }
}

TEST_F(TerminalInput, MouseRecordsOnlyWhileReportingIsOn) {
  Attach();
  terminal_input::Feed("\x1b[<0;1;1M", 0);
  EXPECT_TRUE(Queue().empty()) << "late reports after the mouse was switched off are dropped";
  SetMode(ENABLE_MOUSE_INPUT | ENABLE_EXTENDED_FLAGS);
  terminal_input::Feed("\x1b[<0;5;3M", 10);
  ASSERT_EQ(Queue().size(), 2u);  // the move to the cell, then the press
  EXPECT_EQ(Queue().back().EventType, MOUSE_EVENT);
  EXPECT_EQ(Queue().back().Event.MouseEvent.dwButtonState, DWORD(FROM_LEFT_1ST_BUTTON_PRESSED));
  EXPECT_EQ(Queue().back().Event.MouseEvent.dwMousePosition.X, 4);
}

TEST_F(TerminalInput, MousePositionsFollowTheWindow) {
  Attach();
  SetMode(ENABLE_MOUSE_INPUT | ENABLE_EXTENDED_FLAGS);
  model::ScreenBuffer &b = *model::TheConsole().active;
  b.window = SMALL_RECT{10, 7, 79, 24};
  terminal_input::Feed("\x1b[<0;1;1M", 0);
  ASSERT_FALSE(Queue().empty());
  EXPECT_EQ(Queue().back().Event.MouseEvent.dwMousePosition.X, 10);
  EXPECT_EQ(Queue().back().Event.MouseEvent.dwMousePosition.Y, 7);
}

TEST_F(TerminalInput, KittyReplyPushesFlagsAndPopsThemOnTheWayOut) {
  Attach();
  terminal_input::Feed("\x1b[?0u\x1b[?62c", 0);
  EXPECT_EQ(Written, "\x1b[>31u");
  EXPECT_NE(ModesOn.find("\x1b[>31u"), std::string::npos) << "pushed again when the terminal is taken again";
  EXPECT_EQ(ModesOff.rfind("\x1b[<u", 0), 0u) << "popped first";
  // From now on a press is a press: its release comes on its own.
  terminal_input::Feed("\x1b[97u", 10);
  ASSERT_EQ(Queue().size(), 1u);
  EXPECT_TRUE(Queue().front().Event.KeyEvent.bKeyDown);
  terminal_input::Feed("\x1b[97;1:3u", 20);
  ASSERT_EQ(Queue().size(), 2u);
  EXPECT_FALSE(Queue().back().Event.KeyEvent.bKeyDown);
  Written.clear();
  terminal_input::Feed("\x1b[?31u", 30);
  EXPECT_EQ(Written, "") << "pushed once";
}

TEST_F(TerminalInput, WaitIsCutShortForALoneEscape) {
  Attach();
  EXPECT_EQ(terminal_input::WaitLimit(-1, 1000), -1);
  EXPECT_EQ(terminal_input::WaitLimit(500, 1000), 500);
  terminal_input::Feed("\x1b", 1000);
  EXPECT_TRUE(Queue().empty());
  EXPECT_EQ(terminal_input::WaitLimit(-1, 1010), 15);
  EXPECT_EQ(terminal_input::WaitLimit(5, 1010), 5);
  terminal_input::Tick(1030);
  ASSERT_EQ(Queue().size(), 2u);
  EXPECT_EQ(Queue().front().Event.KeyEvent.wVirtualKeyCode, VK_ESCAPE);
}

TEST_F(TerminalInput, CtrlCIsAKeyWithoutProcessedInput) {
  Attach();
  model::TheConsole().input.mode = ENABLE_EXTENDED_FLAGS;
  terminal_input::Feed("\x03", 0);
  ASSERT_EQ(Queue().size(), 2u);
  const KEY_EVENT_RECORD &k = Queue().front().Event.KeyEvent;
  EXPECT_EQ(k.wVirtualKeyCode, 'C');
  EXPECT_EQ(k.uChar.AsciiChar, 3);
  EXPECT_EQ(k.dwControlKeyState, DWORD(LEFT_CTRL_PRESSED));
  EXPECT_EQ(Restores, 0);
}

using TerminalInputDeathTest = TerminalInput;

TEST_F(TerminalInputDeathTest, CtrlCWithProcessedInputRestoresAndInterrupts) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char *reports[] = {"\x03", "\x1b[99;5u", "\x1b[67;46;3;1;8;1_"};  // plain, kitty, win32-input-mode
  for (const char *report : reports) {
    EXPECT_EXIT(
        {
          terminal_input::Attach({WriteHook, SetModesHook, RestoreLoudly, nullptr});
          terminal_input::Feed(report, 0);
          _exit(0);
        },
        ::testing::KilledBySignal(SIGINT), "terminal given back")
        << report;
  }
}

}  // namespace
