// What the process console is: the headless console when the environment
// asks for one, the window when CELLUA_FRONTEND=window (or --window) asks for
// it, else the terminal on standard output, else plain file handles, on
// which console operations fail as they do on Windows with redirected
// standard handles.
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

[[noreturn]] static void Fail(const std::string &message) {
  fprintf(stderr, "cellua: %s\n", message.c_str());
  exit(1);
}

#ifdef CELLUA_HAVE_WINDOW
static void AttachWindow() {
  window::Options options;
  if (const char *font = getenv("CELLUA_FONT")) options.fontPath = font;
  if (const char *scale = getenv("CELLUA_SCALE"); scale && *scale) {
    char *end = nullptr;
    long n = strtol(scale, &end, 10);
    if (*end != '\0' || n < 1 || n > 16)
      Fail(std::string("the scale must be a whole number from 1 to 16 (got '") + scale + "')");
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

static bool AttachFrontend() {
  const char *headless = getenv("CELLUA_HEADLESS");
  if (headless && *headless) {
    headless::Start(headless);
    return true;
  }
  const char *frontend = getenv("CELLUA_FRONTEND");
  if (frontend && strcmp(frontend, "window") == 0) {
    AttachWindow();
    return true;
  }
  if (frontend && *frontend && strcmp(frontend, "terminal") != 0)
    Fail(std::string("CELLUA_FRONTEND must be terminal or window (got '") + frontend + "')");
  return terminal::TerminalAttach();
}

void StartConsole() {
  if (AttachFrontend())
    atexit(FrontendShutdown);
  else
    ModelSetFileStdHandles();
}

}  // namespace model
