// On Windows the console is the system's own, and the reports stay in it as
// the script left them: nothing to show again at the end.
#include "platform/platform.h"

const char *ConsoleFrontendName(void) { return "Windows console"; }

void KeepErrorReport(const char *text) { (void)text; }
