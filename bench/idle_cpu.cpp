// The CPU a callback-only script (no Update) takes while it waits for input:
// cellua runs the script in a pseudo-terminal, as a user runs it, and the
// figure is the process's CPU time over one second of wall time after its
// first screen. A frame loop that spins shows about 100%; one that waits for
// input, about 0%.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/process_cpu.h"

namespace {

const char kScript[] =
    "print('idle ready')\n"
    "function KeyPressed(repeats, vk, scan, char) if char == 'q' then Quit() end end\n";

double Now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Reads what the program writes for `seconds`; whether `marker` came.
bool Drain(int master, double seconds, const char *marker, std::string *seen) {
  double end = Now() + seconds;
  for (double left; (left = end - Now()) > 0;) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, int(left * 1000) + 1) <= 0) continue;
    char buf[4096];
    ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) return false;
    seen->append(buf, size_t(n));
    if (marker && seen->find(marker) != std::string::npos) return true;
  }
  return marker == nullptr;
}

}  // namespace

int main(int argc, char **argv) {
  const char *cellua = argc > 1 ? argv[1] : CELLUA_EXE;
  char path[] = "/tmp/cellua-idle-XXXXXX.lua";
  int fd = mkstemps(path, 4);
  if (fd < 0 || write(fd, kScript, sizeof kScript - 1) != ssize_t(sizeof kScript - 1)) return 1;
  close(fd);
  winsize ws{};
  ws.ws_col = 80, ws.ws_row = 25;
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid == 0) {
    setenv("TERM", "xterm-256color", 1);
    unsetenv("CELLUA_HEADLESS");
    execl(cellua, cellua, path, (char *)nullptr);
    _exit(127);
  }
  std::string seen;
  bool ready = Drain(master, 10, "idle ready", &seen);
  unlink(path);
  if (!ready) {
    fprintf(stderr, "cellua did not start: %s\n", seen.c_str());
    kill(pid, SIGKILL);
    return 1;
  }
  Drain(master, 0.2, nullptr, &seen);
  const double wall0 = Now(), cpu0 = ProcessCpuSeconds(pid);
  Drain(master, 1.0, nullptr, &seen);
  const double wall1 = Now(), cpu1 = ProcessCpuSeconds(pid);
  if (write(master, "q", 1) != 1) kill(pid, SIGTERM);
  Drain(master, 0.5, nullptr, &seen);
  int status = 0;
  waitpid(pid, &status, 0);
  printf("callback-only script, idle: %.1f%% of a core (%.3f s CPU in %.3f s)\n",
         100.0 * (cpu1 - cpu0) / (wall1 - wall0), cpu1 - cpu0, wall1 - wall0);
  return 0;
}
