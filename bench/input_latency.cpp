// Input latency in a real pty: from the byte a terminal sends to the change
// it brings on the screen, for cellua and for ncurses in the same run.
//   ./build/bench/bench_input_latency [samples]
//   CELLUA_BENCH_EXE=other/cellua ./build/bench/bench_input_latency
// A letter: the program shows the key at once. A lone Escape: it shows a
// mark once the Escape timeout tells the key from a sequence (cellua 25 ms,
// ncurses with ESCDELAY 25). Each program runs in a busy loop and in a loop
// that sleeps 16 ms a frame.
#include <curses.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Shows each key in the top-left cell: the letter itself, and Escape as x
// and y in turn (letters no cursor move or SGR of the renderer ends with).
const char kScript[] = R"(
local pace = ...
SetMode(hIn, 0x0080)
SetCursorInfo(hOut, 25, false)
local esc = false
function KeyPressed(count, vk, scan, char)
  if vk == 27 then esc = not esc; char = esc and "x" or "y" end
  WriteOutputCharacter(hOut, char, 0, 0)
end
function Update() if pace == "sleep" then Sleep(16) end end
print("ready")
)";

double NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

[[noreturn]] void RunNcurses(bool sleeps) {
  setenv("ESCDELAY", "25", 1);
  initscr();
  raw();
  noecho();
  nodelay(stdscr, TRUE);
  keypad(stdscr, TRUE);
  curs_set(0);
  mvaddstr(1, 0, "ready");
  refresh();
  bool esc = false;
  for (;;) {
    int c = getch();
    if (c == 27) {
      esc = !esc;
      c = esc ? 'x' : 'y';
    }
    if (c != ERR) {
      mvaddch(0, 0, chtype(c));
      refresh();
    }
    if (sleeps) napms(16);
  }
}

struct Peer {
  const char *name;
  bool cellua;
  bool sleeps;
};

// Reads what is there within `ms`; true when `mark` came.
bool ReadFor(int fd, char mark, double untilMs, std::string *seen) {
  for (;;) {
    double left = untilMs - NowMs();
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, int(left) + 1) <= 0) continue;
    char buf[4096];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    seen->append(buf, size_t(n));
    if (mark && memchr(buf, mark, size_t(n))) return true;
  }
}

struct Figures {
  double median = -1, p90 = -1;
};

Figures Measure(const Peer &peer, bool escape, int samples, const std::string &scriptPath) {
  int master;
  winsize ws{};
  ws.ws_col = 80, ws.ws_row = 25;
  pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid < 0) return {};
  if (pid == 0) {
    setenv("TERM", "xterm-256color", 1);
    unsetenv("COLORTERM");
    if (!peer.cellua) RunNcurses(peer.sleeps);
    // CELLUA_BENCH_EXE measures another build (an older one, say).
    const char *exe = getenv("CELLUA_BENCH_EXE") ? getenv("CELLUA_BENCH_EXE") : CELLUA_EXE;
    execl(exe, exe, scriptPath.c_str(), peer.sleeps ? "sleep" : "busy", (char *)nullptr);
    _exit(127);
  }
  std::string seen;
  double start = NowMs();
  while (seen.find("ready") == std::string::npos && NowMs() - start < 5000)
    ReadFor(master, 0, NowMs() + 20, &seen);
  ReadFor(master, 0, NowMs() + 300, &seen);  // let the first screen and replies settle
  std::vector<double> ms;
  std::mt19937 rng(7);
  bool alternate = false;
  for (int i = 0; i < samples; i++) {
    alternate = !alternate;
    char key = escape ? '\x1b' : (alternate ? 'v' : 'w');
    char mark = escape ? (alternate ? 'x' : 'y') : key;
    seen.clear();
    double t0 = NowMs();
    if (write(master, &key, 1) != 1) break;
    if (ReadFor(master, mark, t0 + 1000, &seen)) ms.push_back(NowMs() - t0);
    // A pause of 10..30 ms, so that each key finds the program idle.
    ReadFor(master, 0, NowMs() + 10 + double(rng() % 20), &seen);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  close(master);
  Figures f;
  if (ms.empty()) return f;
  std::sort(ms.begin(), ms.end());
  f.median = ms[ms.size() / 2];
  f.p90 = ms[ms.size() * 9 / 10];
  return f;
}

}  // namespace

int main(int argc, char **argv) {
  int samples = argc > 1 ? atoi(argv[1]) : 100;
  char path[] = "/tmp/cellua_latency_XXXXXX.lua";
  int fd = mkstemps(path, 4);
  if (fd < 0 || write(fd, kScript, sizeof kScript - 1) < 0) return 1;
  close(fd);
  const Peer peers[] = {{"cellua", true, false},
                        {"ncurses", false, false},
                        {"cellua, Sleep(16)", true, true},
                        {"ncurses, napms(16)", false, true}};
  printf("Milliseconds from the byte to its change on the screen, in a pty (%d samples each).\n\n", samples);
  printf("%-20s %14s %14s %14s %14s\n", "program", "letter median", "letter p90", "Escape median",
         "Escape p90");
  for (const Peer &peer : peers) {
    Figures letter = Measure(peer, false, samples, path);
    Figures escape = Measure(peer, true, samples / 2, path);
    printf("%-20s %14.2f %14.2f %14.2f %14.2f\n", peer.name, letter.median, letter.p90, escape.median,
           escape.p90);
  }
  unlink(path);
  return 0;
}
