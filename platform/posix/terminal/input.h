// The terminal's input side: decodes what the terminal sends into console
// input records for the model's queue, ends the process on Ctrl+C with
// processed input, and keeps the terminal's input modes (mouse reporting,
// bracketed paste, focus reports, keyboard protocols) in step with the
// console input mode.
//
// The terminal front end owns the tty: it reads the bytes and hands them to
// `Feed`, waits no longer than `WaitLimit` allows, and calls `Tick` after
// each wait.
#pragma once

#include <cstdint>
#include <string_view>

namespace terminal_input {

struct Hooks {
  // Sends bytes to the terminal at once.
  void (*write)(std::string_view bytes);
  // The terminal modes of the input side as they are now: `on` is sent each
  // time the terminal is taken (at attach, on resume), `off` each time it is
  // given back (before the alternate screen is left: kitty's flags are kept
  // per screen). Replaces what was set before.
  void (*setModes)(std::string_view on, std::string_view off);
  // Gives the terminal back now, once the keys still held are released
  // (a short bounded wait).
  void (*restoreAfterReleases)();
  // The terminal told the colour of ANSI palette slot `slot` (0xBBGGRR).
  // May be null.
  void (*paletteSlot)(int slot, int32_t rgb);
};

// Starts the input side on a terminal that has just been taken: turns its
// input modes on and asks which keyboard protocol it speaks.
void Attach(const Hooks &hooks);

// Decodes `bytes` read from the terminal at `nowMs` (monotonic) and queues
// the records.
void Feed(std::string_view bytes, uint64_t nowMs);
// Queues what has waited out the Escape timeout by `nowMs`.
void Tick(uint64_t nowMs);
// How long a wait for input may last, given that the caller would wait `ms`
// (-1: no limit): shorter while a lone Escape waits for its timeout.
int WaitLimit(int ms, uint64_t nowMs);

// The kitty protocol reported keys pressed whose release has not come yet.
bool KeysDown();
// While on, decoded input is dropped instead of queued: the releases read
// at exit, which must not reach the shell after the protocol is popped.
void SwallowInput(bool on);

// The console input mode changed: mouse reporting follows it at once.
void InputModeChanged();

// Milliseconds of CLOCK_MONOTONIC, the clock `Feed` and `Tick` take.
uint64_t NowMs();

}  // namespace terminal_input
