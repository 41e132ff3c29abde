// Runs a program in a real pseudo-terminal and reads its screen through
// libvterm: keys typed as bytes, resizes, signals, the exit status and the
// terminal modes the program leaves behind.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/pty/vterm_screen.h"

extern char **environ;

class PtySession {
 public:
  PtySession(int cols, int rows) : vt(cols, rows) {
    winsize ws{};
    ws.ws_col = uint16_t(cols), ws.ws_row = uint16_t(rows);
    ws.ws_xpixel = uint16_t(cols * 9), ws.ws_ypixel = uint16_t(rows * 18);
    if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) return;
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    tcgetattr(slave_, &initialModes);
  }
  ~PtySession() {
    if (pid_ > 0 && status_ < 0) kill(pid_, SIGKILL);
    if (leader_ > 0) {
      if (status_ < 0) kill(leader_, SIGKILL);
      waitpid(leader_, nullptr, 0);
    }
    if (report_ >= 0) close(report_);
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
  }
  PtySession(const PtySession &) = delete;
  PtySession &operator=(const PtySession &) = delete;

  bool ok() const { return master_ >= 0; }
  pid_t pid() const { return pid_; }

  // Starts `argv` with the pty as its controlling terminal and standard
  // input and output, as the foreground job of a session whose leader acts
  // as a small job-control shell (so that the job can be stopped and
  // continued); standard error goes to `stderrPath`. The environment is ours
  // without CELLUA_* and with TERM set, plus `env`.
  void Start(const std::vector<std::string> &argv, const std::vector<std::string> &env = {},
             const std::string &stderrPath = "/dev/null") {
    std::vector<std::string> envs;
    for (char **e = environ; *e; e++)
      if (strncmp(*e, "CELLUA_", 7) != 0 && strncmp(*e, "TERM=", 5) != 0 &&
          strncmp(*e, "COLORTERM=", 10) != 0 && strncmp(*e, "TMUX=", 5) != 0)
        envs.push_back(*e);
    envs.push_back("TERM=xterm-256color");
    for (const std::string &e : env) envs.push_back(e);
    int report[2];
    if (pipe(report) != 0) return;
    leader_ = fork();
    if (leader_ == 0) {
      close(report[0]);
      close(master_);
      setsid();
      ioctl(slave_, TIOCSCTTY, 0);
      pid_t job = fork();
      if (job == 0) {
        setpgid(0, 0);
        while (tcgetpgrp(slave_) != getpid()) usleep(1000);
        dup2(slave_, 0);
        dup2(slave_, 1);
        int err = open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err >= 0) dup2(err, 2);
        std::vector<char *> args, vars;
        for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        for (const std::string &v : envs) vars.push_back(const_cast<char *>(v.c_str()));
        vars.push_back(nullptr);
        execve(args[0], args.data(), vars.data());
        _exit(127);
      }
      signal(SIGTTOU, SIG_IGN);
      signal(SIGHUP, SIG_IGN);  // outlive a hang-up to report the program's end
      setpgid(job, job);
      tcsetpgrp(slave_, job);
      Report(report[1], 'P', job);
      for (;;) {
        int status = 0;
        if (waitpid(job, &status, WUNTRACED | WCONTINUED) != job) continue;
        if (WIFSTOPPED(status)) Report(report[1], 'S', 0);
        if (WIFCONTINUED(status)) Report(report[1], 'C', 0);
        if (WIFEXITED(status) || WIFSIGNALED(status)) {
          Report(report[1], 'X', status);
          _exit(0);
        }
      }
    }
    close(report[1]);
    report_ = report[0];
    char kind = 0;
    int value = 0;
    if (ReadReport(&kind, &value, 5000) && kind == 'P') pid_ = value;
    fcntl(report_, F_SETFL, fcntl(report_, F_GETFL) | O_NONBLOCK);
  }

  // Reads what the program wrote for up to `ms` milliseconds into the
  // emulator, sending back the emulator's answers.
  void Pump(int ms) {
    int64_t end = NowMs() + ms;
    for (;;) {
      char kind = 0;
      int value = 0;
      while (report_ >= 0 && ReadReport(&kind, &value, 0)) {
        if (kind == 'S') stopped_ = true;
        if (kind == 'C') stopped_ = false;
        if (kind == 'X') status_ = value;
      }
      pollfd p{master_, POLLIN, 0};
      int left = int(end - NowMs());
      if (poll(&p, 1, left > 0 ? left : 0) > 0 && (p.revents & POLLIN)) {
        char buf[8192];
        ssize_t n = read(master_, buf, sizeof buf);
        if (n > 0) {
          reads++;
          output.append(buf, size_t(n));
          vt.Feed(std::string_view(buf, size_t(n)));
          std::string replies = vt.TakeReplies();
          if (!replies.empty()) Type(replies);
          continue;
        }
      }
      if (NowMs() >= end) return;
    }
  }

  // Pumps until `done` holds or `timeoutMs` passed; whether it held.
  bool WaitFor(const std::function<bool()> &done, int timeoutMs = 5000) {
    int64_t end = NowMs() + timeoutMs;
    while (!done()) {
      if (NowMs() >= end) return false;
      Pump(10);
    }
    return true;
  }

  bool WaitForText(std::string_view text, int timeoutMs = 5000) {
    return WaitFor([&] { return vt.Text().find(text) != std::string::npos; }, timeoutMs);
  }

  void Type(std::string_view bytes) {
    while (!bytes.empty()) {
      ssize_t n = write(master_, bytes.data(), bytes.size());
      if (n <= 0) return;
      bytes.remove_prefix(size_t(n));
    }
  }

  // The terminal changes size: the program gets SIGWINCH.
  void Resize(int cols, int rows) {
    vt.Resize(cols, rows);
    winsize ws{};
    ws.ws_col = uint16_t(cols), ws.ws_row = uint16_t(rows);
    ws.ws_xpixel = uint16_t(cols * 9), ws.ws_ypixel = uint16_t(rows * 18);
    ioctl(master_, TIOCSWINSZ, &ws);
  }

  // Only the pty changes size, for a size too large for the screen model.
  void ResizePtyOnly(int cols, int rows) {
    winsize ws{};
    ws.ws_col = uint16_t(cols), ws.ws_row = uint16_t(rows);
    ioctl(master_, TIOCSWINSZ, &ws);
  }

  void Signal(int sig) { kill(pid_, sig); }

  // Makes the terminal's file description non-blocking for every process
  // that shares it, as a program that exits without undoing it leaves it.
  void SetNonBlocking() { fcntl(slave_, F_SETFL, fcntl(slave_, F_GETFL) | O_NONBLOCK); }

  // The terminal goes away, as when its window is closed.
  void HangUp() {
    close(master_);
    master_ = -1;
  }

  // Bytes typed that no program has read.
  int UnreadInput() const {
    int n = 0;
    return ioctl(slave_, FIONREAD, &n) == 0 ? n : -1;
  }

  // Pumps until the program ends; its wait status, or -1 after `timeoutMs`.
  int Wait(int timeoutMs = 5000) {
    if (!WaitFor([&] { return status_ >= 0; }, timeoutMs)) return -1;
    Pump(20);
    return status_;
  }

  // Pumps until the program has stopped (job control); whether it did.
  bool WaitStopped(int timeoutMs = 5000) {
    bool stopped = WaitFor([&] { return stopped_; }, timeoutMs);
    Pump(20);
    return stopped;
  }

  termios Modes() const {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
  }

  static bool SameModes(const termios &a, const termios &b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
  }

  VtScreen vt;
  termios initialModes{};
  std::string output;  // every byte the program wrote
  // Reads that brought bytes: one per present while the reader keeps up (a
  // present is one write), fewer when presents come faster than it reads.
  size_t reads = 0;

 private:
  static int64_t NowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
  }

  static void Report(int fd, char kind, int value) {
    char buf[32];
    int n = snprintf(buf, sizeof buf, "%c%d\n", kind, value);
    ssize_t ignored = write(fd, buf, size_t(n));
    (void)ignored;
  }

  // One "K<number>\n" record from the session leader, waiting up to `ms`.
  bool ReadReport(char *kind, int *value, int ms) {
    pollfd p{report_, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0 || !(p.revents & POLLIN)) return false;
    std::string line;
    char c;
    while (read(report_, &c, 1) == 1 && c != '\n') line += c;
    if (line.empty()) return false;
    *kind = line[0];
    *value = atoi(line.c_str() + 1);
    return true;
  }

  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;     // the program
  pid_t leader_ = -1;  // the session leader, its parent
  int report_ = -1;    // what the leader sees of the program
  bool stopped_ = false;
  int status_ = -1;
};
