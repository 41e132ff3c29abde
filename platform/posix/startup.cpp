// What the process console is: the headless console when the environment
// asks for one, else plain file handles, on which console operations fail as
// they do on Windows with redirected standard handles.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/posix/headless/headless.h"
#include "platform/posix/model/model.h"
#include "platform/posix/terminal/terminal.h"

namespace model {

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
  const char *headless = getenv("CELLUA_HEADLESS");
  if (headless && *headless) {
    headless::Start(headless);
    return true;
  }
  WarnHeadlessSettings();
  return terminal::TerminalAttach();
}

void StartConsole() {
  if (AttachFrontend())
    atexit(FrontendShutdown);
  else
    ModelSetFileStdHandles();
}

}  // namespace model
