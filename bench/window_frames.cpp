// The window front end beside the terminal's renderer, on the same frames
// in the same run: a full redraw of a 240x67 window every frame, and a
// frame with nothing changed. For each, frames per second and the CPU time
// of one frame; then the CPU share of one second that the window spends
// waiting for input with its cursor blinking. The window runs on an Xvfb
// of the benchmark's own (1920x1200), so the figures include the X server's
// copy of every frame but none of a compositor's work; the terminal's bytes
// go to /dev/null, so none of a terminal emulator's.
//
//   ./build/bench/bench_window_frames [frames]
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/process_cpu.h"
#include "platform/posix/model/model.h"
#include "platform/posix/terminal/render.h"
#include "platform/posix/window/window.h"
#include "tests/window/window_session.h"

namespace {

constexpr int kWidth = 240, kHeight = 67;

using Cells = std::vector<CHAR_INFO>;

double Seconds(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

struct Cost {
  double wall = 0, cpu = 0;  // seconds per frame
};

void Report(const char *name, const Cost &c) {
  printf("%-34s %10.1f fps %12.1f us CPU/frame\n", name, c.wall > 0 ? 1.0 / c.wall : 0.0, c.cpu * 1e6);
}

std::vector<Cells> RandomFrames(int n) {
  std::mt19937 rng(12345);
  std::vector<Cells> frames(size_t(n), Cells(size_t(kWidth) * kHeight));
  for (Cells &f : frames)
    for (CHAR_INFO &c : f) {
      c.Char.AsciiChar = char(rng() % 256);
      c.Attributes = WORD(rng() % 256);
    }
  return frames;
}

template <typename Step>
Cost Measure(int n, Step step) {
  double w0 = Seconds(CLOCK_MONOTONIC), c0 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
  for (int i = 0; i < n; i++) step(i);
  double w1 = Seconds(CLOCK_MONOTONIC), c1 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
  return {(w1 - w0) / n, (c1 - c0) / n};
}

void CopyIntoActive(const Cells &cells) {
  model::ScreenBuffer &b = *model::TheConsole().active;
  for (int y = 0; y < kHeight; y++)
    for (int x = 0; x < kWidth; x++) b.At(x, y) = cells[size_t(y) * kWidth + size_t(x)];
  model::NoteScreenChange();
}

// The terminal's part of a present: the renderer's bytes, written out.
struct Terminal {
  render::Screen screen;
  std::string out;
  int devNull = open("/dev/null", O_WRONLY);

  void Present() {
    model::Console &con = model::TheConsole();
    model::ScreenBuffer &b = *con.active;
    render::Frame f;
    f.cells = b.Row(0);
    f.stride = b.size.X;
    f.width = kWidth;
    f.height = kHeight;
    f.palette = b.palette;
    f.paletteChanged = b.paletteChanged;
    f.cursorVisible = false;
    f.version = con.screenChanges;
    out.clear();
    render::Present(screen, f, out);
    if (!out.empty() && write(devNull, out.data(), out.size()) < 0) exit(1);
  }
};

// cellua --window itself with a script that only waits for input (its
// cursor blinking), as a user runs it: its CPU share over a second.
int IdleExecutable() {
  char path[] = "/tmp/cellua-window-idle-XXXXXX.lua";
  int fd = mkstemps(path, 4);
  const char script[] = "debugprint('ready')\nfunction KeyPressed() end\n";
  if (fd < 0 || write(fd, script, sizeof script - 1) != ssize_t(sizeof script - 1)) return 1;
  close(fd);
  window_test::WindowApp app;
  bool started = app.Start({CELLUA_EXE, path});
  unlink(path);
  if (!started) {
    fprintf(stderr, "cellua --window did not start\n");
    return 1;
  }
  usleep(300000);
  double w0 = Seconds(CLOCK_MONOTONIC), c0 = ProcessCpuSeconds(app.pid());
  usleep(2000000);
  double w1 = Seconds(CLOCK_MONOTONIC), c1 = ProcessCpuSeconds(app.pid());
  printf("cellua --window, a script waiting for input: %.2f%% of a core (%.0f ms CPU in %.2f s)\n",
         100.0 * (c1 - c0) / (w1 - w0), (c1 - c0) * 1e3, w1 - w0);
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  int n = argc > 1 ? atoi(argv[1]) : 200;
  if (!window_test::XServer::Get().ok()) {
    fprintf(stderr, "no X server: Xvfb did not start\n");
    return 1;
  }
  std::string error;
  if (!window::WindowAttach({}, &error)) {
    fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  model::Console &con = model::TheConsole();
  HANDLE out = con.stdOut;
  SetConsoleScreenBufferSize(out, COORD{kWidth, kHeight});
  SMALL_RECT window{0, 0, kWidth - 1, kHeight - 1};
  if (!SetConsoleWindowInfo(out, TRUE, &window)) {
    fprintf(stderr, "the window cannot be %dx%d\n", kWidth, kHeight);
    return 1;
  }
  CONSOLE_CURSOR_INFO hidden{25, FALSE};
  SetConsoleCursorInfo(out, &hidden);
  model::FrontendPresent(true);

  std::vector<Cells> frames = RandomFrames(n);
  Terminal terminal;

  printf("%dx%d cells, %d frames each\n", kWidth, kHeight, n);
  Cost windowFull = Measure(n, [&](int i) {
    CopyIntoActive(frames[size_t(i)]);
    model::FrontendPresent(true);
  });
  Report("window: full redraw", windowFull);
  Cost terminalFull = Measure(n, [&](int i) {
    CopyIntoActive(frames[size_t(i)]);
    terminal.Present();
  });
  Report("terminal: full redraw", terminalFull);
  int idle = n * 100;
  Report("window: nothing changed", Measure(idle, [&](int) { model::FrontendPresent(true); }));
  Report("terminal: nothing changed", Measure(idle, [&](int) { terminal.Present(); }));
  // The script's cells looked up again with nothing changed, as a script
  // that asks for the screen's information every frame has them.
  Report("window: looked up, unchanged", Measure(idle, [&](int) {
           model::NoteScreenChange();
           model::FrontendPresent(true);
         }));
  Report("terminal: looked up, unchanged", Measure(idle, [&](int) {
           model::NoteScreenChange();
           terminal.Present();
         }));

  printf("full redraw, CPU per frame, window / terminal: %.1f\n", windowFull.cpu / terminalFull.cpu);

  CONSOLE_CURSOR_INFO shown{25, TRUE};
  SetConsoleCursorInfo(out, &shown);
  double w0 = Seconds(CLOCK_MONOTONIC), c0 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
  while (Seconds(CLOCK_MONOTONIC) - w0 < 2.0) model::FrontendWaitInput(2000);
  double w1 = Seconds(CLOCK_MONOTONIC), c1 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
  printf("window: waiting for input, cursor blinking: %.2f%% of a core (%.1f ms CPU in %.2f s)\n",
         100.0 * (c1 - c0) / (w1 - w0), (c1 - c0) * 1e3, w1 - w0);
  return IdleExecutable();
}
