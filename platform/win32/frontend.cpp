// On Windows the console is the system's own.
#include "platform/platform.h"

const char *ConsoleFrontendName(void) { return "Windows console"; }
