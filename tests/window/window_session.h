// Runs a program with the window front end on an X server of the test's own
// (Xvfb), drives it with real X input through xdotool, and reads back what
// it shows with xwd and what it reports on its debugger output (standard
// error, one line per report).
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char **environ;

namespace window_test {

inline int64_t NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Runs a shell command; its standard output.
inline std::string Run(const std::string &command) {
  std::string out;
  FILE *p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

// One Xvfb for the whole test program, on a display number it picks itself.
class XServer {
 public:
  static XServer &Get() {
    static XServer server;
    return server;
  }
  bool ok() const { return !display_.empty(); }
  const std::string &display() const { return display_; }
  ~XServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }

  static constexpr int kWidth = 1920, kHeight = 1200;

 private:
  XServer() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      std::string fd = std::to_string(fds[1]);
      std::string screen = std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24";
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
             "-noreset", (char *)nullptr);
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    int64_t until = NowMs() + 20000;
    while (NowMs() < until) {
      pollfd p{fds[0], POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char c;
      if (read(fds[0], &c, 1) != 1) break;
      if (c == '\n') break;
      number += c;
    }
    close(fds[0]);
    if (number.empty()) return;
    display_ = ":" + number;
    setenv("DISPLAY", display_.c_str(), 1);
  }
  pid_t pid_ = -1;
  std::string display_;
};

// The pixels of a window as xwd reads them, 0xRRGGBB each.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

inline uint32_t BigEndian32(const unsigned char *p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Reads an XWD dump of a TrueColor window with 32 bits a pixel.
inline bool ParseXwd(const std::string &data, Picture *picture) {
  const auto *d = reinterpret_cast<const unsigned char *>(data.data());
  if (data.size() < 100) return false;
  auto field = [&](int i) { return BigEndian32(d + 4 * i); };
  uint32_t headerSize = field(0), width = field(4), height = field(5), byteOrder = field(7);
  uint32_t bitsPerPixel = field(11), bytesPerLine = field(12), ncolors = field(19);
  uint32_t masks[3] = {field(14), field(15), field(16)};
  if (bitsPerPixel != 32) return false;
  size_t offset = headerSize + size_t(ncolors) * 12;
  if (data.size() < offset + size_t(bytesPerLine) * height) return false;
  picture->width = int(width);
  picture->height = int(height);
  picture->pixels.resize(size_t(width) * height);
  for (uint32_t y = 0; y < height; y++)
    for (uint32_t x = 0; x < width; x++) {
      const unsigned char *p = d + offset + size_t(y) * bytesPerLine + size_t(x) * 4;
      uint32_t v = byteOrder ? BigEndian32(p)
                             : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
      uint32_t rgb = 0;
      for (uint32_t mask : masks) {
        int shift = __builtin_ctz(mask);
        rgb = rgb << 8 | ((v & mask) >> shift);
      }
      picture->pixels[size_t(y) * width + x] = rgb;
    }
  return true;
}

// One run of a program whose console is the window.
class WindowApp {
 public:
  WindowApp() {
    char path[] = "/tmp/cellua-window-XXXXXX";
    int fd = mkstemp(path);
    if (fd >= 0) close(fd);
    log_ = path;
  }
  ~WindowApp() {
    if (pid_ > 0 && status_ < 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    unlink(log_.c_str());
  }
  WindowApp(const WindowApp &) = delete;
  WindowApp &operator=(const WindowApp &) = delete;

  // Starts `argv` with the window front end on the test's X server and
  // waits for its "ready" report and its window; false when either does not
  // come.
  bool Start(const std::vector<std::string> &argv, const std::vector<std::string> &env = {}) {
    if (!Launch(argv, env) || WaitLine("ready").empty()) return false;
    std::string id =
        Run("xdotool search --sync --onlyvisible --pid " + std::to_string(pid_) + " 2>/dev/null");
    window_ = strtoul(id.c_str(), nullptr, 10);
    if (window_ == 0) return false;
    Xdo("windowfocus --sync %w");
    return true;
  }

  // Only starts it.
  bool Launch(const std::vector<std::string> &argv, const std::vector<std::string> &env = {}) {
    if (!XServer::Get().ok()) return false;
    std::vector<std::string> envs;
    for (char **e = environ; *e; e++)
      if (strncmp(*e, "CELLUA_", 7) != 0 && strncmp(*e, "SDL_", 4) != 0 &&
          strncmp(*e, "ASAN_OPTIONS=", 13) != 0)
        envs.push_back(*e);
    envs.push_back("CELLUA_FRONTEND=window");
    envs.push_back("SDL_VIDEODRIVER=x11");
    // The X, GL and D-Bus libraries SDL loads keep memory to the end that
    // the leak checker cannot even name; our own code's leaks are the
    // headless and terminal tests' to find.
    envs.push_back("ASAN_OPTIONS=detect_leaks=0");
    for (const std::string &e : env) envs.push_back(e);
    pid_ = fork();
    if (pid_ == 0) {
      int null = open("/dev/null", O_RDWR);
      int err = open(log_.c_str(), O_WRONLY | O_TRUNC);
      dup2(null, 0);
      dup2(null, 1);
      dup2(err, 2);
      std::vector<char *> args, vars;
      for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
      args.push_back(nullptr);
      for (const std::string &v : envs) vars.push_back(const_cast<char *>(v.c_str()));
      vars.push_back(nullptr);
      execve(args[0], args.data(), vars.data());
      _exit(127);
    }
    return pid_ > 0;
  }

  const std::string &readyLine() const { return ready_; }
  unsigned long window() const { return window_; }

  // xdotool with `%w` standing for our window's id.
  void Xdo(std::string args) const {
    for (size_t at; (at = args.find("%w")) != std::string::npos;)
      args.replace(at, 2, std::to_string(window_));
    Run("xdotool " + args + " 2>/dev/null");
  }

  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    std::ifstream in(log_);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
  }

  // The reports after the ready line that are not pointer moves or focus
  // changes, which the X server sends as the window comes and goes.
  std::vector<std::string> Reports(const char *skip1 = "move", const char *skip2 = "focus") const {
    std::vector<std::string> out;
    bool ready = false;
    for (const std::string &l : Lines()) {
      if (!ready) {
        ready = l.rfind("ready", 0) == 0;
        continue;
      }
      if ((skip1 && l.rfind(skip1, 0) == 0) || (skip2 && l.rfind(skip2, 0) == 0)) continue;
      out.push_back(l);
    }
    return out;
  }

  // Waits until `Reports()` has `n` lines; they are returned either way.
  std::vector<std::string> WaitReports(size_t n, int ms = 10000, const char *skip1 = "move",
                                       const char *skip2 = "focus") const {
    int64_t until = NowMs() + ms;
    std::vector<std::string> r;
    while ((r = Reports(skip1, skip2)).size() < n && NowMs() < until) usleep(10000);
    return r;
  }

  // Waits for a line that starts with `prefix`: the line, or "" on timeout.
  std::string WaitLine(const std::string &prefix, int ms = 10000) {
    int64_t until = NowMs() + ms;
    while (NowMs() < until) {
      for (const std::string &l : Lines())
        if (l.rfind(prefix, 0) == 0) {
          if (prefix == "ready") ready_ = l;
          return l;
        }
      if (Exited(0)) return "";
      usleep(10000);
    }
    return "";
  }

  // True once the program has ended (within `ms`); its wait status then.
  bool Exited(int ms) {
    if (status_ >= 0) return true;
    int64_t until = NowMs() + ms;
    do {
      int status;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = status;
        return true;
      }
      if (ms > 0) usleep(5000);
    } while (NowMs() < until);
    return false;
  }
  int status() const { return status_; }
  pid_t pid() const { return pid_; }

  bool Screenshot(Picture *picture) const {
    return ParseXwd(Run("xwd -silent -id " + std::to_string(window_) + " 2>/dev/null"), picture);
  }

  // The resize increments the window asks a window manager for
  // (WM_NORMAL_HINTS); false when it asks for none.
  bool ResizeIncrements(int *width, int *height) const {
    Display *d = XOpenDisplay(nullptr);
    if (!d) return false;
    XSizeHints hints{};
    long supplied = 0;
    bool ok = XGetWMNormalHints(d, window_, &hints, &supplied) && (hints.flags & PResizeInc);
    *width = hints.width_inc;
    *height = hints.height_inc;
    XCloseDisplay(d);
    return ok;
  }

  // Asks the window to close, as a window manager does when its close
  // button is clicked (WM_DELETE_WINDOW).
  void Close() const {
    Display *d = XOpenDisplay(nullptr);
    if (!d) return;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window_;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, window_, False, NoEventMask, &e);
    XCloseDisplay(d);
  }

 private:
  pid_t pid_ = -1;
  int status_ = -1;
  std::string log_;
  std::string ready_;
  unsigned long window_ = 0;
};

// Another client's window that can take the keyboard focus.
class OtherWindow {
 public:
  OtherWindow() {
    display_ = XOpenDisplay(nullptr);
    if (!display_) return;
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 50, 50, 0, 0, 0);
    XMapWindow(display_, window_);
    XSync(display_, False);
  }
  ~OtherWindow() {
    if (display_) XCloseDisplay(display_);
  }
  unsigned long id() const { return window_; }

 private:
  Display *display_ = nullptr;
  Window window_ = 0;
};

}  // namespace window_test
