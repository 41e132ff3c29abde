// What the process console is: the headless console when the environment
// asks for one, the window when CELLUA_FRONTEND=window (--window) asks for
// it, else the terminal. With none of them there is nothing to run on.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/posix/headless/headless.h"
#include "platform/posix/model/model.h"
#include "platform/posix/terminal/terminal.h"
#ifdef CELLUA_HAVE_WINDOW
#include "platform/posix/window/window.h"
#endif

namespace model {

enum class FrontendKind { Headless, Terminal, Window };

static const char *const kFrontendNames[] = {"headless", "terminal", "window"};

[[noreturn]] static void Fail(const std::string &message) {
  fprintf(stderr, "cellua: %s\n", message.c_str());
  exit(1);
}

static FrontendKind ChosenFrontend() {
  const char *headless = getenv("CELLUA_HEADLESS");
  if (headless && *headless) return FrontendKind::Headless;
  const char *frontend = getenv("CELLUA_FRONTEND");
  if (!frontend || !*frontend || strcmp(frontend, "terminal") == 0) return FrontendKind::Terminal;
  if (strcmp(frontend, "window") == 0) return FrontendKind::Window;
  Fail(std::string("CELLUA_FRONTEND must be terminal or window (got '") + frontend + "')");
}

#ifdef CELLUA_HAVE_WINDOW
static void AttachWindow() {
  window::Options options;
  if (const char *font = getenv("CELLUA_FONT")) options.fontPath = font;
  if (const char *scale = getenv("CELLUA_SCALE"); scale && *scale) {
    char *end = nullptr;
    long n = strtol(scale, &end, 10);
    if (*end != '\0' || n < 1 || n > 16)
      Fail(std::string("--scale must be a whole number from 1 to 16 (got '") + scale + "')");
    options.scale = int(n);
  }
  std::string error;
  if (!window::WindowAttach(options, &error)) Fail(error);
}
#else
[[noreturn]] static void AttachWindow() {
  Fail("this cellua was built without the window front end (SDL2); install libsdl2-dev and build it again");
}
#endif

// The headless console's own settings mean nothing to the other front ends;
// a user who set them probably forgot CELLUA_HEADLESS.
static void WarnHeadlessSettings() {
  std::string names;
  for (const char *name : {"CELLUA_INPUT", "CELLUA_SCREEN", "CELLUA_ATTRS", "CELLUA_TIMEOUT"}) {
    const char *value = getenv(name);
    if (value && *value) names += names.empty() ? name : std::string(", ") + name;
  }
  if (!names.empty()) fprintf(stderr, "cellua: %s ignored without CELLUA_HEADLESS\n", names.c_str());
}

static bool AttachFrontend() {
  FrontendKind kind = ChosenFrontend();
  if (kind != FrontendKind::Headless) WarnHeadlessSettings();
  switch (kind) {
    case FrontendKind::Headless:
      headless::Start(getenv("CELLUA_HEADLESS"));
      return true;
    case FrontendKind::Terminal:
      return terminal::TerminalAttach();
    case FrontendKind::Window:
      AttachWindow();
      return true;
  }
  return false;
}

void StartConsole() {
  ChooseCodePage();
  OpenDebugOutput();
  if (!AttachFrontend()) {
    fprintf(stderr, "no terminal: run it in a terminal, or set CELLUA_HEADLESS=80x25\n");
    exit(1);
  }
  atexit(FrontendShutdown);
}

}  // namespace model

const char *ConsoleFrontendName(void) { return model::kFrontendNames[int(model::ChosenFrontend())]; }
