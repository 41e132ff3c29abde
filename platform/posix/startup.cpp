// What the process console is: the headless console when the environment
// asks for one, else the terminal. With neither there is nothing to run on.
#include <cstdio>
#include <cstdlib>

#include "platform/posix/headless/headless.h"
#include "platform/posix/model/model.h"
#include "platform/posix/terminal/terminal.h"

namespace model {

enum class FrontendKind { Headless, Terminal };

static const char *const kFrontendNames[] = {"headless", "terminal"};

static FrontendKind ChosenFrontend() {
  const char *headless = getenv("CELLUA_HEADLESS");
  if (headless && *headless) return FrontendKind::Headless;
  return FrontendKind::Terminal;
}

static bool AttachFrontend() {
  switch (ChosenFrontend()) {
    case FrontendKind::Headless:
      headless::Start(getenv("CELLUA_HEADLESS"));
      return true;
    case FrontendKind::Terminal:
      return terminal::TerminalAttach();
  }
  return false;
}

void StartConsole() {
  ChooseCodePage();
  if (!AttachFrontend()) {
    fprintf(stderr, "no terminal: run it in a terminal, or set CELLUA_HEADLESS=80x25\n");
    exit(1);
  }
  atexit(FrontendShutdown);
}

}  // namespace model

const char *ConsoleFrontendName(void) { return model::kFrontendNames[int(model::ChosenFrontend())]; }
