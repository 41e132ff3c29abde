// What the process console is: the headless console when the environment
// asks for one, else the terminal. With neither there is nothing to run on.
#include <cstdio>
#include <cstdlib>
#include <string>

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
  }
  return false;
}

void StartConsole() {
  if (!AttachFrontend()) {
    fprintf(stderr, "no terminal: run it in a terminal, or set CELLUA_HEADLESS=80x25\n");
    exit(1);
  }
  atexit(FrontendShutdown);
}

}  // namespace model

const char *ConsoleFrontendName(void) { return model::kFrontendNames[int(model::ChosenFrontend())]; }
