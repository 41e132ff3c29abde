// The seam between the console model and the front end that shows it.
//
// Exactly one front end is attached per run (startup.cpp chooses it). It
// brings the console into being with model::ModelInit(size, &hooks), where
// `hooks` is its own static Frontend; then it reads the active screen buffer
// (model::TheConsole().active) to show it, appends the input it decodes with
// model::QueueInput, and trusts model::TheConsole().screenChanges to tell an
// unchanged screen without comparing cells. The model calls the hooks below
// and nothing else of a front end; a front end includes the model and this
// header, never another front end.
#pragma once

#include <cstdint>

namespace model {

// Hooks a front end installs. Every member may be null.
struct Frontend {
  // Move input that is ready into the queue without waiting.
  void (*Poll)();
  // Wait until input may be ready, at most `ms` milliseconds (-1: no limit),
  // then poll. The headless front end ends the process when its scripted
  // input is exhausted and the queue is still empty.
  void (*WaitInput)(int ms);
  // Show the active buffer's window. `force` skips rate limiting.
  void (*Present)(bool force);
  // The input mode changed (mouse reporting follows it).
  void (*InputModeChanged)();
  // The title changed.
  void (*TitleChanged)();
  // The process is ending: show the last frame and give the display back.
  void (*Shutdown)();
  // An error report was kept (platform/posix/reports.h), to show at the end.
  void (*ReportKept)();
  // Let `ns` nanoseconds pass while taking input as it arrives, so that it
  // is timed when it came, not when the sleep ends. Null: the model sleeps.
  void (*Sleep)(int64_t ns);
};

}  // namespace model
