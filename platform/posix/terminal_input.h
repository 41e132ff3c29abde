// The terminal's input side: reads the tty, decodes what it sends into
// console input records and queues them in the model, and keeps the
// terminal's input modes (mouse reporting, bracketed paste, focus reports,
// keyboard protocols) in step with the console input mode.
//
// The terminal front end owns the tty and its output; it attaches this side
// with how to write sequences and how to give the terminal back, and calls
// `Poll`/`Wait` where it looks for input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace terminal_input {

struct Hooks {
  // Sends bytes to the terminal at once (not held for the next present).
  void (*write)(std::string_view bytes);
  // Puts the terminal back as it was (the output side's restore, which
  // writes `RestoreSequence` first).
  void (*restore)();
};

// Starts reading the tty `fd` (kept blocking; reads only what poll reports
// ready) and sends the sequences that turn on the input modes.
void Attach(int fd, const Hooks &hooks);

// The bytes that turn off every input mode `Attach` and later mode changes
// turned on, the kitty flags popped first. Kept current in static storage so
// that a signal handler may write them; write them before leaving the
// alternate screen (the kitty flags are kept per screen).
const char *RestoreSequence(size_t *length);

// Decodes whatever the tty has ready, without waiting.
void Poll();
// Waits at most `ms` milliseconds (-1: no limit) for tty input, less when a
// lone Escape waits for its timeout, then decodes what came. Returns early
// when a signal interrupts the wait.
void Wait(int ms);

// Decodes `bytes` read from the terminal at `nowMs` and queues the records;
// `Poll` and `Wait` feed through here.
void Feed(std::string_view bytes, uint64_t nowMs);

// The console input mode changed: mouse reporting follows it at once.
void InputModeChanged();

}  // namespace terminal_input
