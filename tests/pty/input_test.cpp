// Terminal input end to end: bytes typed into a real pty reach scripts as
// the records Windows would give, read back from the screen of the input
// inspector (examples/keys.lua). The harness also plays terminals that speak
// the kitty keyboard protocol or win32-input-mode, which send real releases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/pty/pty_session.h"

namespace {

const std::string kCellua = CELLUA_EXE;
const std::string kScripts = CELLUA_PTY_SCRIPTS;
const std::string kExamples = CELLUA_EXAMPLES;

// What the terminal last heard about DEC private mode `n`: set, reset or
// nothing.
enum class Mode { Set, Reset, Unsaid };
Mode LastSaid(const std::string &output, int n) {
  std::string set = "\x1b[?" + std::to_string(n) + "h", reset = "\x1b[?" + std::to_string(n) + "l";
  size_t s = output.rfind(set), r = output.rfind(reset);
  if (s == std::string::npos && r == std::string::npos) return Mode::Unsaid;
  if (r == std::string::npos) return Mode::Set;
  return s == std::string::npos || r > s ? Mode::Reset : Mode::Set;
}

// The input inspector on a 120x30 terminal.
struct Inspector {
  PtySession pty{120, 30};
  Inspector() { pty.Start({kCellua, kExamples + "/keys.lua"}); }

  bool Ready() { return pty.WaitForText("cellua input inspector"); }
  bool Said(std::string_view bytes) {
    return pty.WaitFor([&] { return pty.output.find(bytes) != std::string::npos; });
  }
  // Types `bytes` and waits for `line` to show.
  ::testing::AssertionResult Shows(std::string_view bytes, std::string_view line) {
    pty.Type(bytes);
    if (pty.WaitForText(line)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no \"" << line << "\" on\n" << pty.vt.Text();
  }
  bool Absent(std::string_view line) {
    pty.Pump(200);
    return pty.vt.Text().find(line) == std::string::npos;
  }
  int Quit() {
    pty.Type("\x1b[27;1;27;1;0;1_\x1b[27;1;27;1;0;1_");  // Escape twice, in a form that needs no timeout
    return pty.Wait();
  }
};

::testing::AssertionResult GivenBack(PtySession &pty) {
  if (pty.vt.altScreen) return ::testing::AssertionFailure() << "still on the alternate screen";
  if (!PtySession::SameModes(pty.Modes(), pty.initialModes))
    return ::testing::AssertionFailure() << "terminal modes not restored";
  for (int mode : {1000, 1003, 1006, 1004, 2004, 9001})
    if (LastSaid(pty.output, mode) == Mode::Set)
      return ::testing::AssertionFailure() << "mode " << mode << " left on";
  return ::testing::AssertionSuccess();
}

struct Typed {
  const char *what;
  const char *bytes;
  const char *line;  // part of the inspector's line for the record
};

TEST(TerminalInput, KeysReachTheScriptAsWindowsRecords) {
  Inspector r;
  ASSERT_TRUE(r.Ready()) << r.pty.vt.Text();
  const Typed keys[] = {
      {"letter", "a", "KeyPressed    vk 0x41  scan 0x1E  char 'a'    state 0x0000"},
      {"its release", "", "KeyReleased   vk 0x41  scan 0x1E  char 'a'    state 0x0000"},
      {"capital", "Z", "KeyPressed    vk 0x5A  scan 0x2C  char 'Z'    state 0x0010 SHIFT"},
      {"Alt+x", "\x1bx", "KeyPressed    vk 0x58  scan 0x2D  char 'x'    state 0x0002 LALT"},
      {"Ctrl+Up", "\x1b[1;5A", "KeyPressed    vk 0x26  scan 0x48  char 0x00  state 0x0108 LCTRL ENH"},
      {"F5", "\x1b[15~", "KeyPressed    vk 0x74  scan 0x3F  char 0x00  state 0x0000"},
      {"F1 as SS3", "\x1bOP", "KeyPressed    vk 0x70  scan 0x3B  char 0x00"},
      {"Delete", "\x1b[3~", "KeyPressed    vk 0x2E  scan 0x53  char 0x00  state 0x0100 ENH"},
      {"Enter", "\r", "KeyPressed    vk 0x0D  scan 0x1C  char 0x0D"},
      {"Backspace", "\x7f", "KeyPressed    vk 0x08  scan 0x0E  char 0x08"},
      {"UTF-8 in code page 437", "\xC3\xA9", "KeyPressed    vk 0x00  scan 0x00  char 0x82"},
      {"outside code page 437", "\xE2\x82\xAC", "KeyPressed    vk 0x00  scan 0x00  char '?'"},
      {"pasted text", "\x1b[200~Q\x1b[201~", "KeyPressed    vk 0x51  scan 0x10  char 'Q'    state 0x0010"},
      {"unknown sequence dropped, next key fine", "\x1b[99~j", "KeyPressed    vk 0x4A  scan 0x24  char 'j'"},
  };
  for (const Typed &k : keys) EXPECT_TRUE(r.Shows(k.bytes, k.line)) << k.what;
  EXPECT_TRUE(r.Absent("vk 0x39")) << "no byte of the unknown sequence leaked as a key";
  int status = r.Quit();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(GivenBack(r.pty));
}

TEST(TerminalInput, MouseWhileTheModeAsksForIt) {
  Inspector r;
  ASSERT_TRUE(r.Ready());
  // The inspector turns quick-edit off and mouse input on at start.
  ASSERT_TRUE(r.pty.WaitFor([&] { return LastSaid(r.pty.output, 1006) == Mode::Set; }));
  EXPECT_EQ(LastSaid(r.pty.output, 1003), Mode::Set);
  const Typed mouse[] = {
      {"press moves first", "\x1b[<0;10;5M", "MouseMoved    x 9  y 4"},
      {"press", "", "MousePressed  button 0  at 9,4"},
      {"release", "\x1b[<0;10;5m", "MouseReleased button 0  at 9,4"},
      {"right button", "\x1b[<2;10;5M", "MousePressed  button 1  at 9,4"},
      {"motion", "\x1b[<35;12;6M", "MouseMoved    x 11  y 5"},
      {"wheel toward the user", "\x1b[<65;12;6M", "MouseWheel    amount 65416 (-1 notches)"},
  };
  for (const Typed &m : mouse) EXPECT_TRUE(r.Shows(m.bytes, m.line)) << m.what;
  // F2 turns mouse input off: the terminal stops reporting at once.
  EXPECT_TRUE(r.Shows("\x1bOQ", "mouse off"));
  EXPECT_TRUE(r.pty.WaitFor([&] { return LastSaid(r.pty.output, 1003) == Mode::Reset; }));
  r.pty.Type("\x1b[<0;30;9M");
  EXPECT_TRUE(r.Absent("x 29  y 8")) << "a late report is no record";
  EXPECT_TRUE(r.Shows("\x1bOQ", "mouse on"));
  EXPECT_EQ(LastSaid(r.pty.output, 1003), Mode::Set);
  r.Quit();
  EXPECT_TRUE(GivenBack(r.pty));
}

TEST(TerminalInput, FocusAndSize) {
  Inspector r;
  ASSERT_TRUE(r.Ready());
  EXPECT_EQ(LastSaid(r.pty.output, 1004), Mode::Set);
  EXPECT_TRUE(r.Shows("\x1b[O", "SetFocus      false"));
  EXPECT_TRUE(r.Shows("\x1b[I", "SetFocus      true"));
  r.pty.Resize(110, 28);
  EXPECT_TRUE(r.pty.WaitForText("BufferSize    110 x 28")) << r.pty.vt.Text();
  r.Quit();
  EXPECT_TRUE(GivenBack(r.pty));
}

TEST(TerminalInput, CtrlCIsAKeyWithoutProcessedInput) {
  Inspector r;
  ASSERT_TRUE(r.Ready());
  EXPECT_TRUE(r.Shows("\x1bOR", "processed off"));  // F3
  EXPECT_TRUE(r.Shows("\x03", "KeyPressed    vk 0x43  scan 0x2E  char 0x03  state 0x0008 LCTRL"));
  r.Quit();
  EXPECT_TRUE(GivenBack(r.pty));
}

TEST(TerminalInput, EscapeEndsAScriptWithoutKeyPressed) {
  PtySession pty(80, 25);
  pty.Start({kCellua, kScripts + "/input_nokeys.lua"});
  ASSERT_TRUE(pty.WaitForText("input ready"));
  // An arrow's ESC is no Escape key.
  pty.Type("\x1b[A");
  ASSERT_TRUE(pty.WaitForText("released 0x26")) << pty.vt.Text();
  pty.Pump(100);
  EXPECT_EQ(pty.vt.Text().find("released 0x1B"), std::string::npos);
  pty.Type("\x1b");
  int status = pty.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(GivenBack(pty));
}

// A terminal that answers the kitty keyboard query; once cellua pushes its
// flags, keys come as kitty reports with their releases.
TEST(TerminalInput, KittyKeyboardProtocolGivesRealReleases) {
  Inspector r;
  ASSERT_TRUE(r.Said("\x1b[?u"));
  r.pty.Type("\x1b[?0u");
  ASSERT_TRUE(r.Said("\x1b[>31u")) << "flags pushed";
  ASSERT_TRUE(r.Ready());
  const Typed keys[] = {
      {"Shift on its own", "\x1b[57441;2u",
       "KeyPressed    vk 0x10  scan 0x2A  char 0x00  state 0x0010 SHIFT"},
      {"Shift+a", "\x1b[97:65;2;65u", "KeyPressed    vk 0x41  scan 0x1E  char 'A'    state 0x0010 SHIFT"},
      {"its release", "\x1b[97:65;2:3u", "KeyReleased   vk 0x41  scan 0x1E  char 'A'    state 0x0010 SHIFT"},
      {"Shift released", "\x1b[57441;1:3u", "KeyReleased   vk 0x10  scan 0x2A  char 0x00  state 0x0000"},
      {"a key held", "\x1b[119;1;119u", "KeyPressed    vk 0x57  scan 0x11  char 'w'"},
  };
  for (const Typed &k : keys) EXPECT_TRUE(r.Shows(k.bytes, k.line)) << k.what;
  EXPECT_TRUE(r.Absent("KeyReleased   vk 0x57")) << "no release made up while the key is held";
  EXPECT_TRUE(r.Shows("\x1b[119;1:3u", "KeyReleased   vk 0x57  scan 0x11  char 'w'"));
  int status = r.Quit();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  size_t pop = r.pty.output.rfind("\x1b[<u"), leave = r.pty.output.rfind("\x1b[?1049l");
  EXPECT_NE(pop, std::string::npos) << "flags popped";
  EXPECT_LT(pop, leave) << "popped on the alternate screen, where they were pushed";
  EXPECT_TRUE(GivenBack(r.pty));
}

// The run ends while its last key is held: the release kitty reports is
// read and dropped before the flags are popped, never left for the shell.
TEST(TerminalInput, KittyReleaseOfTheKeyThatEndsTheRunIsSwallowed) {
  Inspector r;
  ASSERT_TRUE(r.Said("\x1b[?u"));
  r.pty.Type("\x1b[?0u");
  ASSERT_TRUE(r.Said("\x1b[>31u")) << "flags pushed";
  ASSERT_TRUE(r.Ready());
  r.pty.Type("\x1b[27u\x1b[27;1:3u\x1b[27u");  // Escape, its release, Escape again: the run ends
  EXPECT_EQ(r.pty.Wait(100), -1) << "the end waits for the release";
  r.pty.Type("\x1b[27;1:3u");
  int status = r.pty.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(r.pty.UnreadInput(), 0) << "the release left for the shell";
  EXPECT_TRUE(GivenBack(r.pty));
}

TEST(TerminalInput, SuspendGivesTheInputModesBackAndResumeTakesThemAgain) {
  Inspector r;
  ASSERT_TRUE(r.Said("\x1b[?u"));
  r.pty.Type("\x1b[?0u");
  ASSERT_TRUE(r.Said("\x1b[>31u"));
  ASSERT_TRUE(r.pty.WaitFor([&] { return LastSaid(r.pty.output, 1003) == Mode::Set; }));
  r.pty.output.clear();
  r.pty.Signal(SIGTSTP);
  ASSERT_TRUE(r.pty.WaitStopped());
  EXPECT_NE(r.pty.output.find("\x1b[<u"), std::string::npos) << "kitty flags popped";
  EXPECT_TRUE(GivenBack(r.pty));
  r.pty.output.clear();
  r.pty.Signal(SIGCONT);
  ASSERT_TRUE(r.Said("\x1b[>31u")) << "kitty flags pushed again";
  for (int mode : {1003, 1006, 1004, 2004, 9001}) EXPECT_EQ(LastSaid(r.pty.output, mode), Mode::Set) << mode;
  EXPECT_TRUE(r.Shows("\x1b[98;1:3u", "KeyReleased   vk 0x42"));
  r.Quit();
  EXPECT_TRUE(GivenBack(r.pty));
}

TEST(TerminalInput, CtrlCAsAKittyReportInterrupts) {
  Inspector r;
  ASSERT_TRUE(r.Said("\x1b[?u"));
  r.pty.Type("\x1b[?0u");
  ASSERT_TRUE(r.Said("\x1b[>31u"));
  ASSERT_TRUE(r.Ready());
  r.pty.Type("\x1b[99;5u");
  int status = r.pty.Wait();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
  EXPECT_NE(r.pty.output.rfind("\x1b[<u"), std::string::npos) << "flags popped";
  EXPECT_TRUE(GivenBack(r.pty));
}

// A terminal in win32-input-mode sends every key as a serialized key record.
TEST(TerminalInput, Win32InputModeGivesRecordsAsTheyCome) {
  Inspector r;
  ASSERT_TRUE(r.Ready());
  ASSERT_EQ(LastSaid(r.pty.output, 9001), Mode::Set);
  const Typed keys[] = {
      {"Shift down", "\x1b[16;42;0;1;16;1_",
       "KeyPressed    vk 0x10  scan 0x2A  char 0x00  state 0x0010 SHIFT"},
      {"A down", "\x1b[65;30;65;1;16;1_", "KeyPressed    vk 0x41  scan 0x1E  char 'A'    state 0x0010 SHIFT"},
      {"Shift up", "\x1b[16;42;0;0;0;1_", "KeyReleased   vk 0x10  scan 0x2A  char 0x00  state 0x0000"},
      {"A up", "\x1b[65;30;97;0;0;1_", "KeyReleased   vk 0x41  scan 0x1E  char 'a'    state 0x0000"},
      {"held with repeats", "\x1b[40;80;0;1;256;3_",
       "KeyPressed    vk 0x28  scan 0x50  char 0x00  state 0x0100 ENH"},
  };
  for (const Typed &k : keys) EXPECT_TRUE(r.Shows(k.bytes, k.line)) << k.what;
  EXPECT_TRUE(r.pty.WaitForText("repeat 3"));
  EXPECT_TRUE(r.Absent("KeyReleased   vk 0x28")) << "no release made up";
  r.Quit();
  EXPECT_EQ(LastSaid(r.pty.output, 9001), Mode::Reset);
  EXPECT_TRUE(GivenBack(r.pty));
}

TEST(TerminalInput, SnakePlaysAndQuits) {
  PtySession pty(60, 20);
  pty.Start({kCellua, kExamples + "/snake.lua"});
  ASSERT_TRUE(pty.WaitForText("Score 0")) << pty.vt.Text();
  std::string before = pty.vt.Text();
  pty.Type("\x1b[B");  // down
  EXPECT_TRUE(pty.WaitFor([&] { return pty.vt.Text() != before; })) << "the snake moves";
  pty.Type("p");
  ASSERT_TRUE(pty.WaitForText("Paused"));
  pty.Type("\x1b");
  int status = pty.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(GivenBack(pty));
}

}  // namespace
