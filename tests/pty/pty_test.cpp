// cellua in a real pty: what the terminal shows, how it follows a resize,
// and that every way out of the process leaves the terminal as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/png_read.h"
#include "tests/pty/pty_session.h"

namespace {

const std::string kCellua = CELLUA_EXE;
const std::string kScripts = CELLUA_PTY_SCRIPTS;
const std::string kReady = "cellua pty ready";
constexpr bool kSanitized = CELLUA_SANITIZED;

// cellua on an 80x25 terminal whose normal screen shows a shell line that
// must still be there afterwards.
struct Cellua {
  PtySession pty{80, 25};
  explicit Cellua(const std::string &script, std::vector<std::string> args = {},
                  const std::vector<std::string> &env = {}, const std::string &stderrPath = "/dev/null") {
    pty.vt.Feed("$ cellua\r\n");
    std::vector<std::string> argv{kCellua,
                                  script.find('/') == std::string::npos ? kScripts + "/" + script : script};
    argv.insert(argv.end(), args.begin(), args.end());
    pty.Start(argv, env, stderrPath);
  }
};

::testing::AssertionResult Restored(PtySession &pty) {
  VtScreen &vt = pty.vt;
  if (vt.altScreen) return ::testing::AssertionFailure() << "still on the alternate screen";
  if (vt.Row(0).rfind("$ cellua", 0) != 0)
    return ::testing::AssertionFailure() << "shell screen lost: " << vt.Row(0);
  if (!vt.cursorVisible) return ::testing::AssertionFailure() << "cursor hidden";
  if (vt.titleDepth != 0) return ::testing::AssertionFailure() << "title not given back";
  if (!vt.slots.empty()) return ::testing::AssertionFailure() << "palette slots left redefined";
  if (vt.privateModes.count(2026)) return ::testing::AssertionFailure() << "synchronized update left open";
  if (!vt.PenIsDefault()) return ::testing::AssertionFailure() << "colours left set";
  if (!PtySession::SameModes(pty.Modes(), pty.initialModes))
    return ::testing::AssertionFailure() << "terminal modes not restored";
  return ::testing::AssertionSuccess();
}

TEST(Terminal, ShowsTheConsoleOnTheAlternateScreen) {
  Cellua r("loop.lua");
  ASSERT_TRUE(r.pty.WaitForText(kReady)) << r.pty.vt.Text();
  EXPECT_TRUE(r.pty.vt.altScreen);
  EXPECT_EQ(r.pty.vt.Row(0).substr(0, kReady.size()), kReady);
  EXPECT_EQ(r.pty.vt.titleDepth, 1);
  EXPECT_FALSE(PtySession::SameModes(r.pty.Modes(), r.pty.initialModes)) << "raw mode";
  r.pty.Pump(50);
  size_t written = r.pty.output.size();
  r.pty.Pump(200);
  EXPECT_EQ(r.pty.output.size(), written) << "a script that waits with nothing new costs no output";
  VTermPos cursor = r.pty.vt.Cursor();
  EXPECT_EQ(cursor.row, 1);
  EXPECT_EQ(cursor.col, 0);
  r.pty.Type("q");
  int status = r.pty.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(Restored(r.pty));
}

// Under --codepage 65001 printed UTF-8 shows as its characters, a wide one
// over two cells, and typed UTF-8 comes back to the script as its bytes.
TEST(Terminal, ShowsUtf8UnderCodePage65001) {
  PtySession pty{40, 6};
  pty.Start({kCellua, "--codepage", "65001", kScripts + "/utf8.lua"});
  ASSERT_TRUE(pty.WaitForText(kReady)) << pty.vt.Text();
  VtScreen &vt = pty.vt;
  EXPECT_EQ(vt.Row(0).rfind("caf\u00e9 \u263a \u2192 na\u00efve ", 0), 0u) << vt.Row(0);
  const uint32_t wide[] = {0x65E5, 0x672C};
  for (int i = 0; i < 2; i++) {
    EXPECT_EQ(vt.Char(15 + 2 * i, 0), wide[i]) << i;
    EXPECT_EQ(vt.Cell(15 + 2 * i, 0).width, 2) << i;
  }
  EXPECT_EQ(vt.Char(19, 0), uint32_t('!'));
  pty.Type("\u00e9\u263a\r");
  ASSERT_TRUE(pty.WaitForText("typed")) << vt.Text();
  EXPECT_EQ(vt.Row(2).rfind("typed \u00e9\u263a ", 0), 0u) << vt.Row(2);
  pty.Type("q");
  int status = pty.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(Terminal, DemoFirstScreen) {
  Cellua r(std::string(CELLUA_EXAMPLES) + "/demo.lua", {"1"});
  ASSERT_TRUE(r.pty.WaitForText("cellua demo")) << r.pty.vt.Text();
  VtScreen &vt = r.pty.vt;
  EXPECT_EQ(vt.Char(0, 0), 0x2554u);
  EXPECT_EQ(vt.Char(79, 0), 0x2557u);
  EXPECT_EQ(vt.Char(0, 24), 0x255Au);
  EXPECT_EQ(vt.Char(79, 24), 0x255Du);
  EXPECT_EQ(vt.Char(40, 24), 0x2550u);
  EXPECT_EQ(vt.Char(0, 12), 0x2551u);
  EXPECT_NE(vt.Row(2).find("Lua scripts drawing with console cells"), std::string::npos);
  const int ansi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int i = 0; i < 16; i++) {
    VTermScreenCell swatch = vt.Cell(3 + i * 4, 5), block = vt.Cell(3 + i * 4, 6);
    EXPECT_TRUE(VTERM_COLOR_IS_INDEXED(&swatch.bg) && swatch.bg.indexed.idx == ansi[i]) << i;
    EXPECT_TRUE(VTERM_COLOR_IS_INDEXED(&block.fg) && block.fg.indexed.idx == ansi[i]) << i;
    EXPECT_EQ(block.chars[0], 0x2588u);
  }
  EXPECT_FALSE(vt.cursorVisible);
  int status = r.pty.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(Restored(r.pty));
}

TEST(Terminal, BufferFollowsAResize) {
  Cellua r("loop.lua");
  ASSERT_TRUE(r.pty.WaitForText(kReady));
  r.pty.Type("m");
  r.pty.Pump(50);
  r.pty.Resize(100, 30);
  ASSERT_TRUE(r.pty.WaitForText("size 100x30")) << "window input asked for";
  r.pty.Type("w");
  std::string wide(95, '=');
  ASSERT_TRUE(r.pty.WaitForText(wide)) << r.pty.vt.Text();
  EXPECT_EQ(r.pty.vt.Row(0).substr(0, kReady.size()), kReady);
  EXPECT_EQ(r.pty.vt.Row(2), wide + std::string(5, ' ')) << "one row of the wider buffer";
  r.pty.Type("f");
  EXPECT_TRUE(r.pty.WaitForText("font 9x18 largest 100x30"))
      << "the pixel size per cell, the terminal's size";
  r.pty.Resize(60, 20);
  r.pty.Pump(100);
  EXPECT_TRUE(r.pty.WaitForText(std::string(60, '='))) << "the window shows the buffer's top-left";
  r.pty.Type("q");
  r.pty.Wait();
  EXPECT_TRUE(Restored(r.pty));
}

// A terminal larger than any buffer, with memory short: the buffer keeps
// its size, the frames that cannot get their memory are skipped, and the run
// goes on to its end. (No address-space limit under the sanitizers.)
TEST(Terminal, HugeTerminalUnderAMemoryLimit) {
  if (kSanitized) GTEST_SKIP() << "the sanitizer runtimes cannot start under an address-space limit";
  PtySession pty(80, 25);
  pty.vt.Feed("$ cellua\r\n");
  pty.Start({"/usr/bin/prlimit", "--as=200000000", kCellua, kScripts + "/loop.lua"});
  ASSERT_TRUE(pty.WaitForText(kReady));
  pty.Type("m");
  pty.Pump(50);
  pty.ResizePtyOnly(32767, 32767);
  pty.Pump(300);
  pty.Type("i");
  pty.Pump(300);
  pty.ResizePtyOnly(80, 25);
  ASSERT_TRUE(pty.WaitForText("window 0 0 79 24 buffer 80x25")) << pty.vt.Text();
  pty.Type("q");
  int status = pty.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_TRUE(Restored(pty));
}

TEST(Terminal, PaletteEntryRedefinesTheTerminalsSlot) {
  Cellua r("loop.lua");
  ASSERT_TRUE(r.pty.WaitForText(kReady));
  r.pty.Type("p");
  ASSERT_TRUE(r.pty.WaitFor([&] { return r.pty.vt.slots.count(4) && r.pty.vt.slots[4] == 0x123456; }));
  r.pty.Type("d");
  EXPECT_TRUE(r.pty.WaitFor([&] { return r.pty.vt.slots.empty(); })) << "the default comes back";
  r.pty.Type("p");
  ASSERT_TRUE(r.pty.WaitFor([&] { return !r.pty.vt.slots.empty(); }));
  r.pty.Type("q");
  r.pty.Wait();
  EXPECT_TRUE(Restored(r.pty));
  EXPECT_EQ(r.pty.vt.queries, 16) << "every slot asked for once";
  EXPECT_NE(r.pty.output.rfind("\x1b]104;4\a\x1b]4;4;#0000ee\a"), std::string::npos)
      << "the slot goes back to the colour the terminal told";
}

// A terminal that works through its input in batches answers the palette
// queries with the colours the whole batch left: a slot is redefined only
// once its own colour is told, so the end gives the terminal's colour back,
// not the script's.
TEST(Terminal, PaletteSlotRedefinedOnlyOnceItsColourIsTold) {
  Cellua r("palette_first.lua");
  r.pty.vt.answersAfterBatch = true;
  // What cellua writes first waits in the pty, to be read as one batch.
  usleep(50 * 1000);
  ASSERT_TRUE(r.pty.WaitForText("palette ready")) << r.pty.vt.Text();
  ASSERT_TRUE(r.pty.WaitFor([&] { return r.pty.vt.slots.count(4) && r.pty.vt.slots[4] == 0x123456; }));
  r.pty.Type("q");
  r.pty.Wait();
  EXPECT_TRUE(Restored(r.pty));
  EXPECT_NE(r.pty.output.rfind("\x1b]104;4\a\x1b]4;4;#0000ee\a"), std::string::npos)
      << "the slot goes back to the colour the terminal had";
}

// A terminal that answers no palette query may not redefine slots either:
// after a short wait a changed entry no longer redefines one.
TEST(Terminal, PaletteUnansweredShowsEntriesWithoutRedefiningSlots) {
  Cellua r("loop.lua");
  r.pty.vt.answersPalette = false;
  ASSERT_TRUE(r.pty.WaitForText(kReady));
  r.pty.Pump(400);
  r.pty.Type("p");
  r.pty.Pump(200);
  EXPECT_TRUE(r.pty.vt.slots.empty());
  EXPECT_EQ(r.pty.output.find("\x1b]4;4;#"), std::string::npos);
  r.pty.Type("q");
  r.pty.Wait();
  EXPECT_TRUE(Restored(r.pty));
}

// A script that never waits gets a bounded number of presents, and the
// screen is complete as soon as it waits.
TEST(Terminal, PresentsAreRateLimitedButNeverStale) {
  Cellua r("flood.lua");
  ASSERT_TRUE(r.pty.WaitForText("done")) << r.pty.vt.Text();
  r.pty.Pump(50);
  std::string done = r.pty.vt.Row(1).substr(5, 8);
  EXPECT_EQ(r.pty.vt.Row(0).substr(0, 8), done);
  // Small presents carry no synchronized-update brackets: each is one write.
  size_t presents = r.pty.reads;
  EXPECT_GT(std::stoi(done), 1000) << "the script ran freely";
  EXPECT_LE(presents, 250u) << "half a second of drawing";
  r.pty.Signal(SIGTERM);
  r.pty.Wait();
}

TEST(Terminal, TitleWithoutItsControlsAndBackAtExit) {
  Cellua r("loop.lua");
  ASSERT_TRUE(r.pty.WaitForText(kReady));
  r.pty.Type("t");
  EXPECT_TRUE(r.pty.WaitFor([&] { return r.pty.vt.title == "game ]2;owned title"; })) << r.pty.vt.title;
  r.pty.Type("q");
  r.pty.Wait();
  EXPECT_TRUE(Restored(r.pty));
}

TEST(Terminal, SwitchingBuffersShowsTheActiveOne) {
  Cellua r("loop.lua");
  ASSERT_TRUE(r.pty.WaitForText(kReady));
  r.pty.Type("b");
  ASSERT_TRUE(r.pty.WaitForText("the other buffer"));
  EXPECT_EQ(r.pty.vt.Text().find(kReady), std::string::npos);
  EXPECT_EQ(r.pty.vt.Row(3).substr(0, 18), "  the other buffer");
  r.pty.Type("n");
  EXPECT_TRUE(r.pty.WaitForText(kReady));
  EXPECT_EQ(r.pty.vt.Text().find("the other buffer"), std::string::npos);
  r.pty.Type("q");
  r.pty.Wait();
}

TEST(Terminal, CtrlCIsAKeyWithoutProcessedInput) {
  Cellua r("loop.lua");
  ASSERT_TRUE(r.pty.WaitForText(kReady));
  r.pty.Type("r");
  r.pty.Pump(50);
  r.pty.Type("\x03");
  EXPECT_TRUE(r.pty.WaitForText("ctrl-c key")) << r.pty.vt.Text();
  r.pty.Type("q");
  int status = r.pty.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// As in a Windows console, what a script printed is still there afterwards.
TEST(Terminal, PrintedTextStaysAfterTheRun) {
  Cellua r("loop.lua", {"error"});
  int status = r.pty.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_TRUE(Restored(r.pty));
  EXPECT_EQ(r.pty.vt.Row(1).substr(0, kReady.size()), kReady);
  EXPECT_NE(r.pty.vt.Text().find("deliberate failure"), std::string::npos) << r.pty.vt.Text();
}

TEST(Terminal, WindowFollowsWithinALargerBuffer) {
  Cellua r("loop.lua");
  ASSERT_TRUE(r.pty.WaitForText(kReady));
  r.pty.Type("m");
  r.pty.Type("s");
  r.pty.Pump(50);
  r.pty.Resize(100, 30);
  r.pty.Pump(50);
  r.pty.Type("i");
  ASSERT_TRUE(r.pty.WaitForText("window 0 0 99 29 buffer 120x50")) << r.pty.vt.Text();
  EXPECT_EQ(r.pty.vt.Text().find("size "), std::string::npos) << "the buffer kept its size";
  r.pty.Resize(130, 60);
  r.pty.Pump(50);
  r.pty.Type("i");
  ASSERT_TRUE(r.pty.WaitForText("window 0 0 119 49 buffer 120x50")) << r.pty.vt.Text();
  EXPECT_EQ(r.pty.vt.Char(125, 10), 0x20u);
  VTermScreenCell outside = r.pty.vt.Cell(125, 55);
  EXPECT_TRUE(VTERM_COLOR_IS_INDEXED(&outside.bg) && outside.bg.indexed.idx == 0)
      << "black around the window";
  r.pty.Type("q");
  r.pty.Wait();
}

struct ExitCase {
  const char *name;
  const char *arg;          // for loop.lua
  const char *typed;        // keys typed once the screen is up
  int signal;               // sent once the screen is up; what the process must die of
  int status;               // the exit status when it must not die of a signal
  const char *leaves = "";  // text left on the normal screen
};

void PrintTo(const ExitCase &c, std::ostream *os) { *os << c.name; }

class TerminalExit : public ::testing::TestWithParam<ExitCase> {};

TEST_P(TerminalExit, GivesTheTerminalBack) {
  const ExitCase &c = GetParam();
  Cellua r("loop.lua", c.arg[0] ? std::vector<std::string>{c.arg} : std::vector<std::string>{});
  if (!c.arg[0]) {
    ASSERT_TRUE(r.pty.WaitForText(kReady)) << r.pty.vt.Text();
  }
  if (c.typed[0]) r.pty.Type(c.typed);
  int dies = c.signal;
  if (c.signal && !c.typed[0]) r.pty.Signal(c.signal);
  if (c.typed[0] && c.signal == 0) dies = 0;
  int status = r.pty.Wait();
  ASSERT_NE(status, -1) << "still running";
  if (dies == SIGSEGV && kSanitized) {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << "the sanitizer reports the crash";
  } else if (dies) {
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == dies) << "status " << status;
  } else {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.status) << "status " << status;
  }
  EXPECT_TRUE(Restored(r.pty));
  EXPECT_NE(r.pty.vt.Text().find(c.leaves), std::string::npos) << r.pty.vt.Text();
}

INSTANTIATE_TEST_SUITE_P(
    Ways, TerminalExit,
    ::testing::Values(ExitCase{"Quit", "quit", "", 0, 0},
                      ExitCase{"ScriptError", "error", "", 0, 1, "deliberate failure"},
                      ExitCase{"LuaPanic", "panic", "", 0, 1, "no Update"},
                      ExitCase{"CtrlC", "", "\x03", SIGINT, 0}, ExitCase{"Sigterm", "", "", SIGTERM, 0},
                      ExitCase{"Sighup", "", "", SIGHUP, 0}, ExitCase{"Sigquit", "", "", SIGQUIT, 0},
                      ExitCase{"Crash", "", "", SIGSEGV, 0}, ExitCase{"Abort", "", "", SIGABRT, 0}),
    [](const ::testing::TestParamInfo<ExitCase> &info) { return info.param.name; });

// A signal that comes while the terminal is being given back at exit waits
// until it has been given back whole: the end of the process, or a stop
// whose continue must not take the terminal again.
TEST(Terminal, SignalDuringTheRestoreAtExitWaitsForIt) {
  for (int sig : {SIGTERM, SIGTSTP}) {
    PtySession pty(200, 60);
    pty.Start({kCellua, kScripts + "/fill.lua"});
    ASSERT_TRUE(pty.WaitForText("filled")) << pty.vt.Text();
    pty.Pump(100);
    // Unread, the rows left on the normal screen fill the pty: the
    // restore waits in the middle of its writes.
    pty.Type("q");
    usleep(300'000);
    pty.Signal(sig);
    usleep(100'000);
    if (sig == SIGTSTP) {
      ASSERT_TRUE(pty.WaitStopped());
      pty.Signal(SIGCONT);
    }
    ASSERT_NE(pty.Wait(), -1) << "still running";
    EXPECT_FALSE(pty.vt.altScreen) << sig;
    EXPECT_EQ(pty.vt.titleDepth, 0) << sig;
    EXPECT_TRUE(PtySession::SameModes(pty.Modes(), pty.initialModes)) << sig;
  }
}

// A terminal left non-blocking by another program refuses writes while it
// is full: that is a terminal to wait for, not one gone.
TEST(Terminal, FullNonBlockingTerminalIsWaitedFor) {
  PtySession pty(200, 60);
  pty.SetNonBlocking();
  pty.Start({kCellua, kScripts + "/fill.lua"});
  usleep(500'000);  // unread, the first screen fills the pty
  ASSERT_TRUE(pty.WaitForText("filled")) << pty.vt.Text();
  pty.Type("q");
  int status = pty.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_FALSE(pty.vt.altScreen);
  EXPECT_TRUE(PtySession::SameModes(pty.Modes(), pty.initialModes));
}

// A resize while the script sleeps is shown at once, not when it wakes.
TEST(Terminal, ResizeDuringALongSleepRepaints) {
  Cellua r("sleeper.lua");
  ASSERT_TRUE(r.pty.WaitForText("cellua is sleeping")) << r.pty.vt.Text();
  r.pty.Pump(100);
  r.pty.vt.Feed("\x1b[2J");  // what a terminal may lose on a resize
  r.pty.Resize(100, 30);
  EXPECT_TRUE(r.pty.WaitForText("cellua is sleeping", 1500)) << r.pty.vt.Text();
  r.pty.Signal(SIGTERM);
  r.pty.Wait();
}

TEST(Terminal, EndsWhenTheTerminalGoesAway) {
  Cellua r("loop.lua");
  ASSERT_TRUE(r.pty.WaitForText(kReady));
  r.pty.HangUp();
  int status = r.pty.Wait();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGHUP) << status;
}

TEST(Terminal, SuspendGivesTheTerminalBackAndResumeRepaints) {
  Cellua r("loop.lua");
  ASSERT_TRUE(r.pty.WaitForText(kReady));
  r.pty.Signal(SIGTSTP);
  ASSERT_TRUE(r.pty.WaitStopped());
  EXPECT_TRUE(Restored(r.pty));
  r.pty.Signal(SIGCONT);
  EXPECT_TRUE(r.pty.WaitFor([&] { return r.pty.vt.altScreen; }));
  EXPECT_TRUE(r.pty.WaitForText(kReady)) << r.pty.vt.Text();
  EXPECT_FALSE(PtySession::SameModes(r.pty.Modes(), r.pty.initialModes)) << "raw mode again";
  r.pty.Type("q");
  r.pty.Wait();
  EXPECT_TRUE(Restored(r.pty));
}

// SIGSTOP cannot be caught: the terminal stays taken, and continuing only
// repaints.
TEST(Terminal, ContinueAfterAnUncaughtStopRepaints) {
  Cellua r("loop.lua");
  ASSERT_TRUE(r.pty.WaitForText(kReady));
  r.pty.Signal(SIGSTOP);
  ASSERT_TRUE(r.pty.WaitStopped());
  r.pty.vt.Feed("\x1b[2J");
  r.pty.Signal(SIGCONT);
  EXPECT_TRUE(r.pty.WaitForText(kReady)) << r.pty.vt.Text();
  EXPECT_EQ(r.pty.vt.titleDepth, 1) << "the title saved once";
  r.pty.Type("q");
  r.pty.Wait();
  EXPECT_TRUE(Restored(r.pty));
}

// CELLUA_PNG on the terminal: the last frame, drawn as the headless console
// draws the same screen; a picture that cannot be written fails the run
// once the terminal is back.
TEST(Terminal, PictureOfTheLastFrameAtExit) {
  std::string dir = testing::TempDir();
  std::string shown = dir + "cellua_pty_shown.png", headless = dir + "cellua_pty_headless.png";
  Cellua r("loop.lua", {}, {"CELLUA_PNG=" + shown});
  ASSERT_TRUE(r.pty.WaitForText(kReady)) << r.pty.vt.Text();
  r.pty.Type("q");
  int status = r.pty.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(Restored(r.pty));
  std::string command = "CELLUA_HEADLESS=80x25 CELLUA_PNG=" + headless + " " + kCellua + " " + kScripts +
                        "/loop.lua quit </dev/null >/dev/null 2>&1";
  ASSERT_EQ(system(command.c_str()), 0);
  PngPicture a, b;
  std::string error;
  ASSERT_TRUE(ReadPng(shown, &a, &error)) << error;
  ASSERT_TRUE(ReadPng(headless, &b, &error)) << error;
  EXPECT_EQ(a.width, 640);
  EXPECT_EQ(a.height, 400);
  EXPECT_TRUE(a.pixels == b.pixels) << "the terminal's picture differs from the headless one";
  unlink(shown.c_str());
  unlink(headless.c_str());

  std::string errors = dir + "cellua_pty_png.stderr";
  Cellua bad("loop.lua", {"quit"}, {"CELLUA_PNG=/nonexistent/dir/shot.png"}, errors);
  status = bad.pty.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_TRUE(Restored(bad.pty));
  std::ifstream in(errors);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "cellua: cannot write /nonexistent/dir/shot.png: No such file or directory\n");
  unlink(errors.c_str());
}

}  // namespace
