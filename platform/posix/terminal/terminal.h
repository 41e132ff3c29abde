// The terminal front end: the console shown in the terminal on standard
// output and fed from it. It reads the model and writes VT sequences; the
// model knows nothing of it beyond the `model::Frontend` hooks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace terminal {

// Makes the terminal the console: standard output when it is a terminal,
// else the controlling terminal (/dev/tty); input likewise. Raw mode, the
// alternate screen, the terminal's size as the buffer and window size, its
// old title saved, and every way out of the process giving it back as it
// was. Returns false, changing nothing, when there is no terminal.
bool TerminalAttach();

// The input side's modes, replacing those set before: `on` is written each
// time the terminal is taken again (on resume after a suspend), `off` each
// time it is given back (at exit, on a fatal signal, on suspend), before the
// screen and title come back. Writes nothing now.
void TerminalSetModes(std::string_view on, std::string_view off);

// The terminal answered what ANSI palette slot `slot` shows (0xBBGGRR):
// what the slot goes back to when it is given back.
void TerminalPaletteSlot(int slot, int32_t rgb);

// Bytes read from the terminal, decoded into input records.
void TerminalInputBytes(const char *bytes, size_t length);

// Gives the terminal back now and for good: a later continue does not take
// it again (idempotent; async-signal-safe).
void TerminalRestore();

}  // namespace terminal
