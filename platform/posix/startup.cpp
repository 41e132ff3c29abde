// What the process console is: the headless console when the environment
// asks for one, else plain file handles, on which console operations fail as
// they do on Windows with redirected standard handles.
#include <cstdlib>

#include "platform/posix/headless/headless.h"
#include "platform/posix/model/model.h"
#include "platform/posix/terminal/terminal.h"

namespace model {

static bool AttachFrontend() {
  const char *headless = getenv("CELLUA_HEADLESS");
  if (headless && *headless) {
    headless::Start(headless);
    return true;
  }
  return terminal::TerminalAttach();
}

void StartConsole() {
  if (AttachFrontend())
    atexit(FrontendShutdown);
  else
    ModelSetFileStdHandles();
}

}  // namespace model
