// What a script author meets in a real pty: error reports shown after the
// run, the debugger output file, the command line, redirected standard
// streams and a script without Update that waits without using the CPU.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/pty/pty_session.h"

namespace {

const std::string kCellua = CELLUA_EXE;
const std::string kScripts = CELLUA_PTY_SCRIPTS;
const std::string kFullscreen = kScripts + "/fullscreen_errors.lua";

size_t Count(const std::string &text, const std::string &part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
  return n;
}

std::string ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A directory of its own for files a test writes, removed afterwards.
struct TempDir {
  std::string path;
  TempDir() {
    char name[] = "/tmp/cellua-pty-XXXXXX";
    path = mkdtemp(name) ? name : "/tmp";
  }
  ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
};

// The full-screen script copied to a short path: Lua shortens a long
// script name in its messages, and a report that wraps would not be found
// the same on every checkout.
struct ShortScript {
  TempDir dir;
  std::string path = dir.path + "/fs.lua";
  ShortScript() { std::ofstream(path) << ReadFile(kFullscreen); }
};

bool Exited(int status, int code) { return WIFEXITED(status) && WEXITSTATUS(status) == code; }

int RowOf(const VtScreen &vt, const std::string &text) {
  for (int y = 0; y < vt.rows(); y++)
    if (vt.Row(y).find(text) != std::string::npos) return y;
  return -1;
}

struct EndCase {
  const char *name;
  const char *typed;  // typed to end the run, or
  int signal;         // sent to end it
};

void PrintTo(const EndCase &c, std::ostream *os) { *os << c.name; }

class ReportsAfterTheRun : public ::testing::TestWithParam<EndCase> {};

// Every frame covers the in-console reports; they are on the normal screen
// afterwards, each kind once with its count, in bright red.
TEST_P(ReportsAfterTheRun, EachKindOnceWithItsCount) {
  const EndCase &c = GetParam();
  ShortScript script;
  PtySession pty(80, 25);
  pty.vt.Feed("$ cellua\r\n");
  pty.Start({kCellua, script.path});
  ASSERT_TRUE(pty.WaitForText("fullscreen ready, keys 0")) << pty.vt.Text();
  pty.Type("eeex");
  ASSERT_TRUE(pty.WaitForText("keys 4")) << pty.vt.Text();
  EXPECT_EQ(pty.vt.Text().find("attempt to index"), std::string::npos) << "covered while the script runs";
  if (c.typed[0]) pty.Type(c.typed);
  if (c.signal) pty.Signal(c.signal);
  int status = pty.Wait();
  ASSERT_NE(status, -1) << "still running";
  const std::string text = pty.vt.Text();
  EXPECT_FALSE(pty.vt.altScreen);
  // Lua keeps the last 51 characters of a long script path, so the message
  // begins by column 59 at most and its first 16 characters never wrap.
  EXPECT_EQ(Count(text, "attempt to index"), 1u) << text;
  EXPECT_EQ(Count(text, "(reported 3 times)"), 1u) << text;
  EXPECT_EQ(Count(text, "second kind"), 1u) << text;
  EXPECT_EQ(Count(text, "(reported once)"), 1u) << text;
  EXPECT_LT(RowOf(pty.vt, "(reported 3 times)"), RowOf(pty.vt, "second kind")) << "in the order first seen";
  VTermScreenCell cell = pty.vt.Cell(1, RowOf(pty.vt, "(reported 3 times)"));
  EXPECT_TRUE(VTERM_COLOR_IS_INDEXED(&cell.fg) && cell.fg.indexed.idx == 9) << "bright red";
  EXPECT_TRUE(pty.vt.PenIsDefault()) << "colours left set";
}

INSTANTIATE_TEST_SUITE_P(Ways, ReportsAfterTheRun,
                         ::testing::Values(EndCase{"Quit", "q", 0}, EndCase{"CtrlC", "\x03", 0},
                                           EndCase{"Sigterm", "", SIGTERM}, EndCase{"Sighup", "", SIGHUP}),
                         [](const ::testing::TestParamInfo<EndCase> &info) { return info.param.name; });

struct ScriptEndCase {
  const char *name;
  const char *script;
  const char *typed;  // once "ready" shows, when not empty
  int status;
  const char *report;  // the report's message, then "(reported once)"
};

void PrintTo(const ScriptEndCase &c, std::ostream *os) { *os << c.name; }

class ReportsWhenTheScriptEnds : public ::testing::TestWithParam<ScriptEndCase> {};

// The other ways a run ends: the load, the main chunk, the Lua panic and
// the Escape default.
TEST_P(ReportsWhenTheScriptEnds, ShowTheReport) {
  const ScriptEndCase &c = GetParam();
  TempDir dir;
  const std::string script = dir.path + "/game.lua";
  std::ofstream(script) << c.script;
  PtySession pty(80, 25);
  pty.Start({kCellua, script});
  if (c.typed[0]) {
    ASSERT_TRUE(pty.WaitForText("ready")) << pty.vt.Text();
    pty.Type(c.typed);
  }
  EXPECT_TRUE(Exited(pty.Wait(), c.status));
  EXPECT_FALSE(pty.vt.altScreen);
  const std::string text = pty.vt.Text();
  const size_t report = text.rfind(c.report);
  ASSERT_NE(report, std::string::npos) << text;
  EXPECT_NE(text.find("(reported once)", report), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ReportsWhenTheScriptEnds,
    ::testing::Values(ScriptEndCase{"LoadError", "local x = = 1\n", "", 1, "unexpected symbol near '='"},
                      ScriptEndCase{"MainChunkError", "error('main fails')\n", "", 1, "main fails"},
                      ScriptEndCase{"LuaPanic",
                                    "setmetatable(_G, {__index = function(_, name)\n"
                                    "  if name == 'Update' then error('no Update') end end})\n",
                                    "", 1, "no Update"},
                      ScriptEndCase{"Escape",
                                    "print('ready')\nlocal failed = false\n"
                                    "function Update()\n"
                                    "  if not failed then failed = true error('once') end\n"
                                    "  Sleep(10)\nend\n",
                                    "\x1b", 0, "game.lua:4: once"}),
    [](const ::testing::TestParamInfo<ScriptEndCase> &info) { return info.param.name; });

TEST(ReportsAfterTheRun, NothingWithoutAReport) {
  PtySession pty(80, 25);
  pty.Start({kCellua, kFullscreen});
  ASSERT_TRUE(pty.WaitForText("fullscreen ready")) << pty.vt.Text();
  pty.Type("q");
  EXPECT_TRUE(Exited(pty.Wait(), 0));
  EXPECT_EQ(pty.vt.Text().find("reported"), std::string::npos) << pty.vt.Text();
}

// A screenful at most, however many kinds: the rest is counted.
TEST(ReportsAfterTheRun, AtMostAScreenful) {
  TempDir dir;
  const std::string script = dir.path + "/kinds.lua";
  std::ofstream(script) << "for i = 1, 40 do pcall(function() end) end\n"
                           "local n = 0\n"
                           "function Update() n = n + 1 if n > 40 then Quit() end error('kind ' .. n) end\n";
  PtySession pty(80, 12);
  pty.Start({kCellua, script});
  EXPECT_TRUE(Exited(pty.Wait(), 0));
  const std::string text = pty.vt.Text();
  EXPECT_NE(text.find(": kind 1 "), std::string::npos) << text;
  EXPECT_NE(text.find("other reports; CELLUA_DEBUG=FILE keeps them all)"), std::string::npos) << text;
  EXPECT_EQ(text.find(": kind 40 "), std::string::npos) << text;
}

// An Update that fails before it reaches Sleep: the loop spins, reporting
// every frame, but the terminal gets no more than the usual presents and
// the summary has the report once.
TEST(ReportsAfterTheRun, UpdateFailingEveryFrameIsOneEntry) {
  PtySession pty(80, 25);
  pty.Start({kCellua, kFullscreen, "update"});
  ASSERT_TRUE(pty.WaitForText("update fails")) << pty.vt.Text();
  timespec start{}, end{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  const size_t before = pty.output.size(), readsBefore = pty.reads;
  pty.Pump(500);
  clock_gettime(CLOCK_MONOTONIC, &end);
  const std::string during = pty.output.substr(before);
  const double ms = double(end.tv_sec - start.tv_sec) * 1e3 + double(end.tv_nsec - start.tv_nsec) / 1e6;
  // At most 250 presents a second, with a few of slack for the edges.
  // (A small present is one write without synchronized-update brackets.)
  EXPECT_LE(double(pty.reads - readsBefore), ms / 4 + 5) << ms << " ms";
  pty.Type("q");
  EXPECT_TRUE(Exited(pty.Wait(), 0));
  const std::string text = pty.vt.Text();
  // The last frame's own report may still show above the summary.
  EXPECT_LE(Count(text, "update fails"), 2u) << text;
  EXPECT_EQ(Count(text, "(reported "), 1u) << text;
  const size_t at = text.find("(reported ");
  ASSERT_NE(at, std::string::npos) << text;
  std::string count = text.substr(at + 10, text.find(' ', at + 10) - at - 10);
  count.erase(std::remove(count.begin(), count.end(), ','), count.end());
  EXPECT_GT(std::stol(count), 10) << text;
}

// debugprint reaches CELLUA_DEBUG while the run goes on, as `tail -f` sees
// it; so do the reports.
TEST(DebugOutput, FileReceivesItDuringAnInteractiveRun) {
  TempDir dir;
  const std::string log = dir.path + "/debug.log";
  std::ofstream(log) << "earlier run\n";
  PtySession pty(80, 25);
  pty.Start({kCellua, kFullscreen}, {"CELLUA_DEBUG=" + log}, "/dev/tty");
  ASSERT_TRUE(pty.WaitForText("fullscreen ready")) << pty.vt.Text();
  pty.Type("d");
  EXPECT_TRUE(pty.WaitFor([&] { return ReadFile(log).find("debugprint 1\n") != std::string::npos; }));
  pty.Type("e");
  EXPECT_TRUE(
      pty.WaitFor([&] { return ReadFile(log).find("Lua script KeyPressed error:\n") != std::string::npos; }));
  EXPECT_EQ(ReadFile(log).rfind("earlier run\n", 0), 0u) << "appended";
  pty.Type("q");
  EXPECT_TRUE(Exited(pty.Wait(), 0));
}

struct OptionCase {
  const char *name;
  std::vector<std::string> args;
  int status;
  const char *shows;  // on the terminal afterwards
  bool runs = false;  // takes the terminal to run
};

void PrintTo(const OptionCase &c, std::ostream *os) { *os << c.name; }

class CommandLine : public ::testing::TestWithParam<OptionCase> {};

// Standard output and error are the terminal; the options that end the run
// never take it (no alternate screen, the modes untouched).
TEST_P(CommandLine, InATerminal) {
  const OptionCase &c = GetParam();
  TempDir dir;
  std::ofstream(dir.path + "/-x.lua") << "print('dash script ' .. select('#', ...))\nQuit()\n";
  // Tall enough for the whole help.
  PtySession pty(80, 40);
  std::vector<std::string> argv{kCellua};
  for (const std::string &a : c.args) argv.push_back(a == "DIR" ? dir.path : a);
  if (argv.size() > 1 && argv.back().empty()) argv.pop_back();
  ASSERT_EQ(chdir(dir.path.c_str()), 0);
  pty.Start(argv, {}, "/dev/tty");
  int status = pty.Wait();
  ASSERT_EQ(chdir("/"), 0);
  EXPECT_TRUE(Exited(status, c.status)) << status;
  EXPECT_NE(pty.vt.Text().find(c.shows), std::string::npos) << pty.vt.Text();
  EXPECT_FALSE(pty.vt.altScreen);
  EXPECT_TRUE(PtySession::SameModes(pty.Modes(), pty.initialModes));
  if (!c.runs) {
    EXPECT_EQ(pty.output.find("\x1b[?1049h"), std::string::npos) << "took the terminal";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Options, CommandLine,
    ::testing::Values(OptionCase{"Help", {"--help"}, 0, "usage: cellua [options] [--] script.lua"},
                      OptionCase{"HelpListsTheEnvironment", {"--help"}, 0, "CELLUA_DEBUG=FILE"},
                      OptionCase{"Version", {"--version"}, 0, "front end: terminal"},
                      OptionCase{"UnknownOption", {"-x", "game.lua"}, 1, "cellua: unknown option '-x'"},
                      OptionCase{"NoScriptShowsTheUsage", {""}, 1, "usage: cellua", true},
                      OptionCase{"NoScriptSaysSo", {""}, 1, "No Lua script specified", true},
                      OptionCase{
                          "DashDashEndsTheOptions", {"--", "-x.lua", "--help"}, 0, "dash script 1", true}),
    [](const ::testing::TestParamInfo<OptionCase> &info) { return info.param.name; });

struct RedirectCase {
  const char *name;
  const char *command;  // for sh: $0 is cellua, $1 the script, $2 a file
};

void PrintTo(const RedirectCase &c, std::ostream *os) { *os << c.name; }

class Redirected : public ::testing::TestWithParam<RedirectCase> {};

// With standard output or input elsewhere the script still gets the
// terminal it was started from: its screen and its keys.
TEST_P(Redirected, StillUsesTheControllingTerminal) {
  TempDir dir;
  const std::string file = dir.path + "/out.txt";
  PtySession pty(80, 25);
  pty.Start({"/bin/sh", "-c", GetParam().command, kCellua, kScripts + "/idle.lua", file});
  ASSERT_TRUE(pty.WaitForText("idle ready")) << pty.vt.Text();
  EXPECT_TRUE(pty.vt.altScreen);
  pty.Type("k");
  EXPECT_TRUE(pty.WaitForText("key k")) << pty.vt.Text();
  pty.Type("q");
  EXPECT_TRUE(Exited(pty.Wait(), 0));
  EXPECT_FALSE(pty.vt.altScreen);
  EXPECT_TRUE(PtySession::SameModes(pty.Modes(), pty.initialModes));
  EXPECT_EQ(ReadFile(file), "");
}

INSTANTIATE_TEST_SUITE_P(Streams, Redirected,
                         ::testing::Values(RedirectCase{"StdoutToAFile", "exec \"$0\" \"$1\" >\"$2\""},
                                           RedirectCase{"StdinFromAPipe",
                                                        "echo piped | \"$0\" \"$1\"; : >\"$2\""},
                                           RedirectCase{"Both", "exec \"$0\" \"$1\" >\"$2\" </dev/null"}),
                         [](const ::testing::TestParamInfo<RedirectCase> &info) { return info.param.name; });

// Process CPU time so far (user and system), in seconds.
double CpuSeconds(pid_t pid) {
  std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  size_t end = stat.rfind(')');
  unsigned long user = 0, system = 0;
  if (end == std::string::npos ||
      sscanf(stat.c_str() + end + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user, &system) !=
          2)
    return -1;
  return double(user + system) / double(sysconf(_SC_CLK_TCK));
}

// Without Update there is nothing to do between keys: the run waits for the
// next one (bench_idle_cpu gives the figure; this is a loose bound) and
// still answers at once.
TEST(Idle, CallbackOnlyScriptWaitsWithoutSpinning) {
  PtySession pty(80, 25);
  pty.Start({kCellua, kScripts + "/idle.lua"});
  ASSERT_TRUE(pty.WaitForText("idle ready")) << pty.vt.Text();
  pty.Pump(100);
  const double before = CpuSeconds(pty.pid());
  pty.Pump(1000);
  const double used = CpuSeconds(pty.pid()) - before;
  ASSERT_GE(before, 0);
  EXPECT_LT(used, 0.3) << "seconds of CPU in one second of waiting";
  pty.Type("a");
  EXPECT_TRUE(pty.WaitForText("key a", 1000)) << pty.vt.Text();
  pty.Type("q");
  EXPECT_TRUE(Exited(pty.Wait(), 0));
}

// The demo turns window input on, so its BufferSize follows the terminal.
TEST(Demo, BufferSizeFollowsTheTerminal) {
  PtySession pty(80, 25);
  pty.Start({kCellua, std::string(CELLUA_EXAMPLES) + "/demo.lua"});
  ASSERT_TRUE(pty.WaitForText("cellua demo")) << pty.vt.Text();
  pty.Resize(100, 30);
  EXPECT_TRUE(pty.WaitFor([&] { return pty.vt.Char(99, 0) == 0x2557u && pty.vt.Char(0, 29) == 0x255Au; }))
      << pty.vt.Text();
  pty.Type("\x1b");
  EXPECT_TRUE(Exited(pty.Wait(), 0));
}

}  // namespace
